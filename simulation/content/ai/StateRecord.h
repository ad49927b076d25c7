#pragma once

#include <cstdint>

#include <LinearMath/btVector3.h>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerStateName.h"
#include "simulation/timeline/EmissionType.h"

namespace Velmor::Ai {

// One recorded situation as a bot sees it; "my" is the fighter it was made for. Angles in degrees.
struct StateRecord {
    btVector3 RelativePosition{0.0f, 0.0f, 0.0f};
    float RelativeAngle = 0.0f;
    float Health = 0.0f;
    float OtherHealth = 0.0f;
    PlayerStateName OtherState = PlayerStateName::Idle;
    PlayerStateName MyState = PlayerStateName::Idle;
    PlayerAction OtherPlayerAction = PlayerAction::None;
    PlayerAction MyPlayerAction = PlayerAction::None;
    std::int32_t OtherStateTick = 0;
    std::int32_t ClosestProjectileStartTick = -1;
    EmissionType ClosestProjectileType = EmissionType::None;
    btVector3 RelativePositionToClosestProjectile{0.0f, 0.0f, 0.0f};
    float RelativeAngleToClosestProjectile = 0.0f;
    float ExtraScore = 0.0f;
    float FloorRelativeAngleToClosestProjectile = 0.0f;
    float FloorRelativeAngle = 0.0f;
    float OtherFloorRelativeAngle = 0.0f;
};

}  // namespace Velmor::Ai
