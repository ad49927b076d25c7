#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// Raising the guard; the fighter moves on to BlockState when it ends.
class BlockStartState : public StateWithPlayerAction {
public:
    BlockStartState() : StateWithPlayerAction(PlayerStateName::BlockStart, PlayerAction::BlockStart) {}

    bool IsShielding() const override { return true; }

protected:
    void _Tick() override;
    // Its step raises nothing from the timeline.
    bool LastStepRaisedTimeline() const override { return false; }
};

}  // namespace Velmor
