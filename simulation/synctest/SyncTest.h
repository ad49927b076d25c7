#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/InputScript.h"

namespace Velmor {
class BattleData;
class Game;
}  // namespace Velmor

namespace Velmor::Simulation {

// How the rolled-back world is put back before it simulates again.
enum class RestorePath {
    // Its own save of that tick (Game::Save, Game::Restore).
    InMemory,
    // The straight world's state of that tick as bytes, as the game server sends it, into the
    // world that has lived the battle so far (Game::SyncState).
    Bytes,
    // The same bytes into a world built for the restore, as after a reconnect or a replay jump.
    BytesIntoFreshWorld,
};

// "memory", "bytes", "fresh"; nothing for any other text.
std::optional<RestorePath> ParseRestorePath(std::string_view text);
std::string_view RestorePathName(RestorePath path);

struct SyncTestOptions {
    // Rollbacks go 1, 2, ..., MaxRollback ticks back, one per tick, in turn.
    std::int32_t MaxRollback = 8;
    std::int32_t MaxTicks = 60 * 60 * 2;
    // Ticks still run after the world has ended: the end states play and must agree too.
    std::int32_t TicksAfterEnd = 90;
    RestorePath Path = RestorePath::InMemory;
    // Called on the rolled-back world right after each restore; lets a test prove that the
    // check notices a restore that misses something.
    std::function<void(Game&)> Tamper;
};

struct SyncTestReport {
    // Every re-simulated tick equalled the straight run and nothing threw.
    bool Passed = true;
    // A restore or a re-simulated tick threw; the check stopped there.
    bool Threw = false;
    std::int32_t Rollbacks = 0;
    // Rollbacks with at least one re-simulated tick unlike the straight run.
    std::int32_t MismatchedRollbacks = 0;
    // Of every re-simulated tick's state bytes in order: two restore paths that re-simulate
    // alike give the same digest, whether or not they meet the straight run.
    std::uint64_t Digest = 0;
    // The straight run's result.
    BattleResult Result;
    // The first mismatch (the tick, the rollback depth, the first differing byte and both
    // states) or what threw.
    std::string Failure;
};

// The rollback check: a straight world runs the battle; a second world, fed the same inputs,
// goes back k ticks every tick (k = 1..MaxRollback in turn), is restored along the chosen
// path, re-simulates those ticks and must produce the straight world's states byte for byte.
// Restored from its own save, the first mismatch ends the check (the world's later saves
// carry it). Restored from the straight world's bytes, every rollback starts from the true
// state again, so the check runs on and counts the rollbacks that differ.
class SyncTest {
public:
    static SyncTestReport Run(const BattleData& battleData, InputScript player1, InputScript player2,
                              const SyncTestOptions& options = {});
};

}  // namespace Velmor::Simulation
