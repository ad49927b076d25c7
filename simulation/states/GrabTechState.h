#pragma once

#include "simulation/states/TimelineState.h"

namespace Velmor {

// A grab broken by the rival.
class GrabTechState : public TimelineState {
public:
    GrabTechState() : TimelineState(PlayerStateName::GrabTech, PlayerAction::GrabTech) {}
};

}  // namespace Velmor
