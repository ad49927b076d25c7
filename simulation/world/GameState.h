#pragma once

#include <cstdint>

namespace Velmor {

// The whole world at one tick. The fighters' snapshots join it with the snapshot records.
struct GameState {
    std::int32_t Tick = 0;
    bool Ended = false;
};

}  // namespace Velmor
