#pragma once

#include "simulation/states/StuntStateBase.h"

namespace Velmor {

// Stunned by an unblocked hit.
class HitStunState : public StuntStateBase {
public:
    HitStunState() : StuntStateBase(PlayerStateName::HitStun, PlayerAction::HitStun) {}
};

}  // namespace Velmor
