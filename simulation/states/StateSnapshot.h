#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerStateName.h"

namespace Velmor {

// A fighter state's part of the fighter's snapshot. Each state class writes the fields it
// owns; the rest stay zero, false or the zero vector.
struct StateSnapshot {
    PlayerStateName Name = PlayerStateName::Idle;
    std::int32_t StartTick = 0;
    std::int32_t OriginalStartTick = 0;
    bool Finished = false;
    Velmor::PlayerAction PlayerAction = Velmor::PlayerAction::None;
    std::int32_t Duration = 0;
    float PushBackFactor = 0.0f;
    Velmor::PlayerAction HitTakenPlayerAction = Velmor::PlayerAction::None;
    btVector3 Direction{0.0f, 0.0f, 0.0f};
    float KnockBackFactor = 0.0f;
    btVector3 MoveDirection{0.0f, 0.0f, 0.0f};
    bool Succeeded = false;
    bool RotatePlayerTowardsLock = false;
    btVector3 RivalPositionOnStart{0.0f, 0.0f, 0.0f};

    bool operator==(const StateSnapshot&) const = default;
};

}  // namespace Velmor
