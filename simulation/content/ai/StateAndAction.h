#pragma once

#include "core/gameplay/PlayerStateName.h"
#include "simulation/content/ai/Action.h"
#include "simulation/content/ai/StateRecord.h"

namespace Velmor::Ai {

// A recorded situation and the inputs a player made from it on.
struct StateAndAction {
    // The state in which the sequence was cut; play does not read it.
    PlayerStateName Decision = PlayerStateName::Idle;
    Ai::Action Action;
    Ai::StateRecord StateRecord;
};

}  // namespace Velmor::Ai
