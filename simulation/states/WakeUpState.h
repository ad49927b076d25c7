#pragma once

#include "simulation/states/TimelineState.h"

namespace Velmor {

// Getting up after a knock-down: plays its timeline in place and cannot be hit.
class WakeUpState : public TimelineState {
public:
    WakeUpState() : TimelineState(PlayerStateName::WakeUp, PlayerAction::WakeUp) {}

    bool CanGetHitWith(const IHitter&) const override { return false; }
};

}  // namespace Velmor
