#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// The held guard: shields, turns towards the rival, never ends by itself.
class BlockState : public StateWithPlayerAction {
public:
    BlockState() : StateWithPlayerAction(PlayerStateName::Block, PlayerAction::Block) {}

    bool IsShielding() const override { return true; }

protected:
    void _Tick() override;
    // Its step raises nothing from the timeline.
    bool LastStepRaisedTimeline() const override { return false; }
};

}  // namespace Velmor
