#pragma once

#include <LinearMath/btVector3.h>

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// Knocked to the floor: faces the rival at once and slides straight away from it by the
// timeline's root motion scaled by the knock-back. Cannot be hit.
class KnockDownState : public StateWithPlayerAction {
public:
    KnockDownState() : KnockDownState(PlayerStateName::KnockDown, PlayerAction::KnockDown) {}

    void PreInitialize(float factor) { knockBackFactor = factor; }
    float KnockBackFactor() const { return knockBackFactor; }
    const btVector3& Direction() const { return direction; }

    bool CanGetHitWith(const IHitter&) const override { return false; }
    StateSnapshot Snapshot() const override;
    void SyncSnapshot(const StateSnapshot& snapshot) override;
    void Enter() override;
    // After a restore from a record alone, whose dead variant carries no throw: straight away
    // from the rival as at the start (exact while neither fighter has moved since), with `factor`.
    void RebuildThrow(float factor);
    // The throw as a record kept whole holds it.
    void TakeThrow(const btVector3& way, float factor) {
        direction = way;
        knockBackFactor = factor;
    }

protected:
    KnockDownState(PlayerStateName name, Velmor::PlayerAction action) : StateWithPlayerAction(name, action) {}

    void _Tick() override;
    // Horizontal and unit length, zero when the rival is missing or right above or below.
    btVector3 AwayFromRival() const;

    // Horizontal, unit length: the way the fighter is thrown.
    btVector3 direction{0.0f, 0.0f, 0.0f};
    float knockBackFactor = 1.0f;
};

}  // namespace Velmor
