#pragma once

#include "simulation/states/TimelineState.h"

namespace Velmor {

// A grab that missed.
class GrabWhiffState : public TimelineState {
public:
    GrabWhiffState() : TimelineState(PlayerStateName::GrabWhiff, PlayerAction::GrabWhiff) {}
};

}  // namespace Velmor
