#pragma once

#include <LinearMath/btVector3.h>

#include "core/gameplay/TriggerType.h"
#include "records/AttackData.h"
#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// An attack: the timeline drives the hit volumes, the root motion and the combo window.
class AttackState : public StateWithPlayerAction {
public:
    AttackState() : AttackState(PlayerStateName::Attack, PlayerAction::Attack1) {}

    // The attack record of the timeline being played, loaded by Initialize; the content's
    // own record, read only (a copy would allocate inside a tick).
    const AttackData* Data = nullptr;
    // Keep turning towards the rival (set once a hit connects; the grab turns from the start).
    bool RotatePlayerTowardsLock = false;
    // The rival's position when the attack started.
    btVector3 RivalPositionOnStart{0.0f, 0.0f, 0.0f};

    void PreInitialize(Velmor::PlayerAction playerAction) { PlayerAction = playerAction; }

    bool AttackInterruptible() const override { return false; }
    bool Interruptible() const override;
    // An interruptible clip covers the elapsed tick.
    bool CanCombo() const;
    bool CanCancelBy(TriggerType trigger) const;
    // Done hitting and not yet open to a follow-up (for debug drawing).
    bool IsRecovering() const;

    StateSnapshot Snapshot() const override;
    void SyncSnapshot(const StateSnapshot& snapshot) override;
    void Enter() override;
    void Exit() override;
    void Initialize(Velmor::Player& player) override;

protected:
    AttackState(PlayerStateName name, Velmor::PlayerAction action) : StateWithPlayerAction(name, action) {}

    void _Tick() override;
};

}  // namespace Velmor
