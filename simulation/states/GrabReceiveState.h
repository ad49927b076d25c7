#pragma once

#include "simulation/fighter/IHitter.h"
#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// Being grabbed: follows the timeline's root motion, held at most HoldDistance in front of the
// grabber, turned towards it. Only the grab itself can hit.
class GrabReceiveState : public StateWithPlayerAction {
public:
    static constexpr float HoldDistance = 1.6f;

    GrabReceiveState() : StateWithPlayerAction(PlayerStateName::GrabReceive, PlayerAction::GrabReceive) {}

    bool CanGetHitWith(const IHitter& hitter) const override {
        return hitter.GetPlayerAction() == PlayerAction::Grab;
    }

protected:
    void _Tick() override;
};

}  // namespace Velmor
