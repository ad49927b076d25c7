#pragma once

#include "simulation/states/TimelineState.h"

namespace Velmor {

// A grab that missed: plays its timeline in place, neither moving nor turning.
class GrabWhiffState : public TimelineState {
public:
    GrabWhiffState() : TimelineState(PlayerStateName::GrabWhiff, PlayerAction::GrabWhiff) {}
};

}  // namespace Velmor
