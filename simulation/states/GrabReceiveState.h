#pragma once

#include "simulation/fighter/IHitter.h"
#include "simulation/states/TimelineState.h"

namespace Velmor {

// Being grabbed: only the grab itself can hit.
class GrabReceiveState : public TimelineState {
public:
    GrabReceiveState() : TimelineState(PlayerStateName::GrabReceive, PlayerAction::GrabReceive) {}

    bool CanGetHitWith(const IHitter& hitter) const override {
        return hitter.GetPlayerAction() == PlayerAction::Grab;
    }
};

}  // namespace Velmor
