#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "simulation/fighter/Hit.h"
#include "simulation/fighter/PlayerEventData.h"
#include "simulation/states/EmissionData.h"
#include "simulation/timeline/Transform.h"

namespace Velmor {

// What a fighter's next ticks read besides its snapshot's record: the combo count, the
// invincible-hit tick, the full hit records (a later state choice reads the action of the
// last hit taken), the local transforms the running attack gave the hand, hurtbox and hitbox
// nodes (the next tick's collider update starts from them) and the running state's lists.
// A world keeps it for its own rollback only; a state restored from bytes has none and works
// these values out again from its record.
struct PlayerMemory {
    std::int32_t CurrentCombo = 0;
    std::int32_t LastInvincibleHitTick = 0;
    Hit LastHit;
    Hit LastHitTaken;
    // Hurtbox, LeftWeapon, RightWeapon, Hitbox1, Hitbox2, Hitbox1Collider, Hitbox2Collider.
    std::array<Transform, 7> NodeTransforms;
    // The running state's event and projectile-request lists.
    std::vector<PlayerEventData> StateEvents;
    std::vector<Simulation::EmissionData> StateEmissions;

    bool operator==(const PlayerMemory&) const = default;
};

}  // namespace Velmor
