/*
 * Uses the furthest distance reached, so moving back within the limit does not raise the guard
 * again during that touch.
 */
#include "match/input/processors/HoldShieldInputProcessor.h"

#include "match/input/InputManager.h"

namespace Velmor {

void HoldShieldInputProcessor::OnInputUpdate(const ProcessedInput& input) {
    if (InputManager* manager = Manager()) {
        manager->SetHold(input.Time, input.Holding && input.MaxDistance < MaxDistance.Value());
    }
}

}  // namespace Velmor
