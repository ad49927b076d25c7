#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

#include "simulation/timeline/EmissionType.h"

namespace Velmor {
class Player;
}

namespace Velmor::Ai {

// What the bots read of one live projectile of a fighter.
struct ProjectileFacts {
    EmissionType Type = EmissionType::None;
    btVector3 Position{0.0f, 0.0f, 0.0f};
    // Launch velocity, units per second.
    btVector3 Speed{0.0f, 0.0f, 0.0f};
    btVector3 StartPosition{0.0f, 0.0f, 0.0f};
    std::int32_t StartTick = 0;
    bool Dead = false;
    bool HitActive = false;

    // The fighter's live projectiles in spawn order.
    static std::vector<ProjectileFacts> Of(const Player& owner);
    // The tick after launch at which a grenade thrown up at verticalSpeed from height blasts.
    static float GrenadeExplodeTick(float verticalSpeed, float height);
};

}  // namespace Velmor::Ai
