#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// Standing, turned towards the rival. Never ends by itself.
class IdleState : public StateWithPlayerAction {
public:
    IdleState() : StateWithPlayerAction(PlayerStateName::Idle, PlayerAction::Idle) {}

    bool Interruptible() const override { return true; }
    void SyncSnapshot(const StateSnapshot& snapshot) override;

protected:
    void _Tick() override;
    // Its step raises nothing from the timeline.
    bool LastStepRaisedTimeline() const override { return false; }
};

}  // namespace Velmor
