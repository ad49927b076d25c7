/*
 * Sets the guard from the touch's present distance to its start, so a finger that strays and comes
 * back raises it again.
 */
#include "match/input/processors/CenterShieldInputProcessor.h"

#include "match/input/InputManager.h"

namespace Velmor {

void CenterShieldInputProcessor::OnInputUpdate(const ProcessedInput& input) {
    InputManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    // Origin stays fixed, so sliding onto the button later does not count.
    if (!ControlWithGesturesOnEnable && (ShieldButton == nullptr || !ShieldButton->Contains(input.Origin))) {
        return;
    }
    manager->SetHold(input.Time, input.Holding && input.TotalDiff.Magnitude() < MaxDistance.Value());
}

}  // namespace Velmor
