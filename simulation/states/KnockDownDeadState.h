#pragma once

#include "simulation/states/KnockDownState.h"

namespace Velmor {

// Knocked down with no health left.
class KnockDownDeadState : public KnockDownState {
public:
    KnockDownDeadState() : KnockDownState(PlayerStateName::KnockDownDead, PlayerAction::KnockDownDead) {}
};

}  // namespace Velmor
