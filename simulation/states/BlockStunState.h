#pragma once

#include "simulation/states/StuntStateBase.h"

namespace Velmor {

// Stunned by a blocked hit; still shielding.
class BlockStunState : public StuntStateBase {
public:
    BlockStunState() : StuntStateBase(PlayerStateName::BlockStun, PlayerAction::BlockStun) {}

    bool IsShielding() const override { return true; }
};

}  // namespace Velmor
