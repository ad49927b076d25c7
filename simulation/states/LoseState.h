#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// The loser's final state: finished from its first tick, never stepped.
class LoseState : public StateWithPlayerAction {
public:
    LoseState() : StateWithPlayerAction(PlayerStateName::Lose, PlayerAction::Lose) {}

    void Enter() override {
        StateWithPlayerAction::Enter();
        Finished = true;
    }
};

}  // namespace Velmor
