#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// A state that plays its timeline through once, raising its events, and then ends.
class TimelineState : public StateWithPlayerAction {
public:
    using StateWithPlayerAction::StateWithPlayerAction;

protected:
    void _Tick() override {
        if (IsInTransition()) {
            Exit();
            return;
        }
        StateWithPlayerAction::_Tick();
    }
};

}  // namespace Velmor
