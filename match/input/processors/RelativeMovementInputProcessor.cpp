/*
 * Writes the movement axis for every sample, and writes zero when the touch is not held or has
 * moved too little, so no earlier push lingers.
 */
#include "match/input/processors/RelativeMovementInputProcessor.h"

#include "match/input/InputManager.h"

namespace Velmor {

void RelativeMovementInputProcessor::OnInputUpdate(const ProcessedInput& input) {
    InputManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    const bool steering = input.Holding && input.MaxDistance >= ZeroDistance.Value();
    manager->SetAxis2D(input.Time, steering ? ClampToUnit(input.LastDiff) : Vector2{});
}

}  // namespace Velmor
