#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "match/connection/ClientConnection.h"
#include "simulation/snapshots/GameState.h"

namespace Velmor::Gameplay {

// One recorded frame of a match: the world as the frame found it, what the local input source
// gave for each tick the frame ran, and every server state that arrived in it.
struct ReplaySnapshot {
    using SnapshotWithInputs = Networking::ClientConnection<GameInput, Velmor::GameState>::SnapshotWithInputs;

    // Before any state of this frame was restored.
    Velmor::GameState GameState;
    std::int32_t CurrentTick = 0;
    // Seconds since the match start.
    float RunningTime = 0.0f;
    // Expected tick minus current tick.
    std::int32_t TickGap = 0;
    bool Reliable = false;
    std::int32_t InputLag = 0;
    std::int32_t ExpectedTickOnStart = 0;
    std::int32_t ExpectedTickOnEnd = 0;
    // Seconds the frame's ticks took.
    float TickDuration = 0.0f;
    // Milliseconds since the match start.
    std::int64_t Time = 0;
    // As the source returned them, before they were stamped or cleared for catch-up ticks.
    std::vector<GameInput> LocalInputs;
    // Each with its receipt time made relative to the match start; a battle without a server
    // records one state of its own per frame (absolute time) carrying the rival's inputs that the
    // frame's ticks applied, each at its tick.
    std::vector<SnapshotWithInputs> NetworkSnapshots;
    // The input source's lines, then the scene loader's.
    std::vector<std::string> Log;
};

}  // namespace Velmor::Gameplay
