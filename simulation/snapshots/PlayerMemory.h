#pragma once

#include <cstdint>

#include "simulation/fighter/Hit.h"

namespace Velmor {

// What a fighter's next ticks read besides its snapshot's own fields: the combo count, the
// invincible-hit tick and the full hit records (a later state choice reads the action of the
// last hit taken). Kept by in-memory snapshots only, so that a rollback continues exactly as
// the straight run did; a snapshot read from bytes has none and restores without it.
struct PlayerMemory {
    std::int32_t CurrentCombo = 0;
    std::int32_t LastInvincibleHitTick = 0;
    Hit LastHit;
    Hit LastHitTaken;
};

}  // namespace Velmor
