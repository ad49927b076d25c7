#pragma once

#include "simulation/snapshots/GameState.h"
#include "simulation/snapshots/PlayerMemory.h"

namespace Velmor {

// What a world keeps of itself to roll back to: its state record as its fighters write it
// and, per fighter, what the next ticks read beyond that record. Restoring it puts the world
// back exactly; a state that came as bytes (a server packet, a replay) has only the record.
struct RollbackSave {
    GameState State;
    PlayerMemory Player1;
    PlayerMemory Player2;
};

}  // namespace Velmor
