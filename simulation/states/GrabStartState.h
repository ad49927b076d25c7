#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// Reaching for the rival; whether the grab connects is decided on its last six stepped ticks.
class GrabStartState : public StateWithPlayerAction {
public:
    GrabStartState() : StateWithPlayerAction(PlayerStateName::GrabStart, PlayerAction::GrabStart) {}

    bool Succeeded = true;

    StateSnapshot Snapshot() const override {
        StateSnapshot snapshot = StateWithPlayerAction::Snapshot();
        snapshot.Succeeded = Succeeded;
        return snapshot;
    }
    void SyncSnapshot(const StateSnapshot& snapshot) override {
        StateWithPlayerAction::SyncSnapshot(snapshot);
        Succeeded = snapshot.Succeeded;
    }
    void Enter() override {
        StateWithPlayerAction::Enter();
        Succeeded = true;
    }

protected:
    void _Tick() override;
    // Its step raises nothing from the timeline.
    bool LastStepRaisedTimeline() const override { return false; }
};

}  // namespace Velmor
