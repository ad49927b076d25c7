#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "match/replay/Replay.h"
#include "simulation/content/ai/StateAndAction.h"
#include "simulation/synctest/HeadlessBattle.h"

namespace Velmor {
class GameDataHolder;
}

namespace Velmor::Tools {

// A replay played back through the match driver.
struct PlaybackReport {
    std::int64_t Frames = 0;
    // Frames whose end the recording holds: every frame but the last (its end is the next
    // frame's start).
    std::int64_t Compared = 0;
    std::int64_t Differing = 0;
    // The first frame whose end is unlike the recording's, the tick it ended at, and the first
    // field that differs, as the recording had it and as it was played.
    std::int64_t FirstDiffering = -1;
    std::int32_t FirstDifferingTick = -1;
    std::string Difference;
    Simulation::BattleResult Result;
};

// Plays the replay (its battle record with the content) back as the battle's frame driver does:
// the match driver's connection, clock and input source are swapped for ReplayConnection,
// ReplayClock and ReplayInputManager, the world takes frame 0's state, and every frame the
// clock is set to the frame's recorded time, the frame's received states are queued, its local
// inputs handed over, and the driver steps, restoring the frame's state first as it does with a
// server's. Then the world as the frame left it is compared with the state the recording had at
// that moment, the next frame's start state, both in the binary form a game server sends: the
// form a world restores from, which holds everything a later tick reads. (A state also keeps a
// few values in memory that no tick reads and a restore cannot know, such as where the rival
// stood when a grab began; the file keeps them, the comparison leaves them out.) Throws
// std::invalid_argument for a replay that cannot be played (no frames, a state the world refuses,
// a time out of range).
PlaybackReport PlayBack(const Gameplay::Replay& replay);

// The bot profile entries cut from every replay file of the folder, oldest first, with the
// content given to each file's battle record; `files` tells how many were read. Throws
// ReplayFileError or ContentError naming the file that cannot be used.
std::vector<Ai::StateAndAction> LearnFromReplays(const std::filesystem::path& folder,
                                                 const std::shared_ptr<const GameDataHolder>& content,
                                                 std::size_t& files);

}  // namespace Velmor::Tools
