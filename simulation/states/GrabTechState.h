#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// A grab broken by the rival (or both grabbing at once): slides straight back by the
// timeline's root-motion length, without turning.
class GrabTechState : public StateWithPlayerAction {
public:
    GrabTechState() : StateWithPlayerAction(PlayerStateName::GrabTech, PlayerAction::GrabTech) {}

protected:
    void _Tick() override;
};

}  // namespace Velmor
