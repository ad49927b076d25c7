#pragma once

#include "simulation/states/AttackState.h"

namespace Velmor {

// The grab's attack: turns towards the rival from the start and cannot be hit.
class GrabState : public AttackState {
public:
    GrabState() : AttackState(PlayerStateName::Grab, PlayerAction::Grab) {}

    bool CanGetHitWith(const IHitter&) const override { return false; }
    void Enter() override {
        AttackState::Enter();
        RotatePlayerTowardsLock = true;
    }
};

}  // namespace Velmor
