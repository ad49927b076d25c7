#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "match/replay/ReplaySnapshot.h"

namespace Velmor {
class BattleData;
}

namespace Velmor::Gameplay {

// One match as the client saw it, frame by frame.
struct Replay {
    std::shared_ptr<const Velmor::BattleData> BattleData;
    // Shared-clock milliseconds, filled by the battle once the match has started.
    std::int64_t ConnectSent = 0;
    std::int64_t ReadyReceived = 0;
    std::int64_t ReadySent = 0;
    std::int32_t MyId = 0;
    std::vector<ReplaySnapshot> List;
};

}  // namespace Velmor::Gameplay
