#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "simulation/snapshots/GameState.h"

namespace Velmor {
class BattleData;
}

namespace Velmor::Ai {

// One recorded frame (a replay's, or a tick of a battle run without the match driver): the world
// as it was before the frame and the local fighter's inputs of the ticks it ran.
struct RecordedSnapshot {
    float RunningTime = 0.0f;
    std::int32_t CurrentTick = 0;
    Velmor::GameState GameState;
    std::vector<GameInput> LocalInputs;
};

// A battle as the learning pass reads it: the battle record and one snapshot per tick; the
// local fighter is the battle's first.
struct BattleRecording {
    std::shared_ptr<const Velmor::BattleData> BattleData;
    std::vector<RecordedSnapshot> Snapshots;
};

}  // namespace Velmor::Ai
