#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// A dash: its speed profile is the timeline's root motion, its direction the dash action's.
class DashState : public StateWithPlayerAction {
public:
    DashState() : StateWithPlayerAction(PlayerStateName::Dash, PlayerAction::DashForward) {}

    void PreInitialize(Velmor::PlayerAction playerAction) { PlayerAction = playerAction; }

    bool AttackInterruptible() const override { return true; }
    bool IsInvincible() const override;
    void Enter() override;

protected:
    void _Tick() override;
};

}  // namespace Velmor
