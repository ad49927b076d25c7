/*
 * Sets a dash as the move action on the sample that carries a swipe and clears it on the next,
 * with dashed remembering that a clear is due.
 */
#include "match/input/processors/SwipeInputProcessor.h"

#include <cmath>

#include "match/input/InputManager.h"

namespace Velmor {

namespace {

PlayerAction DashOf(int direction) {
    switch (static_cast<SwipeInputProcessor::Direction>(direction)) {
        case SwipeInputProcessor::Direction::Right:
            return PlayerAction::DashRight;
        case SwipeInputProcessor::Direction::Left:
            return PlayerAction::DashLeft;
        case SwipeInputProcessor::Direction::Up:
            return PlayerAction::DashForward;
        case SwipeInputProcessor::Direction::Down:
        default:
            return PlayerAction::DashBackward;
    }
}

}  // namespace

void SwipeInputProcessor::OnInputUpdate(const ProcessedInput& input) {
    InputManager* manager = Manager();
    if (!ControlWithGesturesOnEnable || manager == nullptr) {
        return;
    }
    // Clearing comes before the swipe test, so a second swipe in the very next sample ends with
    // its own dash, not with None.
    if (dashed) {
        manager->SetMoveAction(input.Time, PlayerAction::None);
        dashed = false;
    }
    if (input.Swipped) {
        // Each direction spans 90 degrees, counted from 0: an angle of 100 gives 1.11, floored to
        // 1, which is Down.
        const int direction = static_cast<int>(std::floor(input.SwipeAngle / 360.0f * 4.0f));
        manager->SetMoveAction(input.Time, DashOf(direction));
        dashed = true;
    }
}

}  // namespace Velmor
