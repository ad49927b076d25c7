#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// The winner's final state: plays the idle timeline, finished from its first tick.
class VictoryState : public StateWithPlayerAction {
public:
    VictoryState() : StateWithPlayerAction(PlayerStateName::Victory, PlayerAction::Idle) {}

    void Enter() override {
        StateWithPlayerAction::Enter();
        Finished = true;
    }
};

}  // namespace Velmor
