#pragma once

#include <LinearMath/btVector3.h>

#include "simulation/states/TimelineState.h"

namespace Velmor {

// Knocked to the floor; cannot be hit.
class KnockDownState : public TimelineState {
public:
    KnockDownState() : KnockDownState(PlayerStateName::KnockDown, PlayerAction::KnockDown) {}

    void PreInitialize(float factor) { knockBackFactor = factor; }
    float KnockBackFactor() const { return knockBackFactor; }

    bool CanGetHitWith(const IHitter&) const override { return false; }
    StateSnapshot Snapshot() const override {
        StateSnapshot snapshot = TimelineState::Snapshot();
        snapshot.Direction = direction;
        snapshot.KnockBackFactor = knockBackFactor;
        return snapshot;
    }
    void SyncSnapshot(const StateSnapshot& snapshot) override {
        TimelineState::SyncSnapshot(snapshot);
        direction = snapshot.Direction;
        knockBackFactor = snapshot.KnockBackFactor;
    }

protected:
    KnockDownState(PlayerStateName name, Velmor::PlayerAction action) : TimelineState(name, action) {}

    btVector3 direction{0.0f, 0.0f, 0.0f};
    float knockBackFactor = 1.0f;
};

}  // namespace Velmor
