#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/InputScript.h"

namespace Velmor {
class BattleData;
class Game;
}  // namespace Velmor

namespace Velmor::Simulation {

struct SyncTestOptions {
    // Rollbacks go 1, 2, ..., MaxRollback ticks back, one per tick, in turn.
    std::int32_t MaxRollback = 8;
    std::int32_t MaxTicks = 60 * 60 * 2;
    // Ticks still run after the world has ended: the end states play and must agree too.
    std::int32_t TicksAfterEnd = 90;
    // Called on the rolled-back world right after each restore; lets a test prove that the
    // check notices a restore that misses something.
    std::function<void(Game&)> Tamper;
};

struct SyncTestReport {
    bool Passed = true;
    std::int32_t Rollbacks = 0;
    // The straight run's result.
    BattleResult Result;
    // On a mismatch: the tick, the rollback depth, the first differing byte and both states.
    std::string Failure;
};

// The rollback check: a straight world runs the battle; a second world, fed the same inputs,
// saves its state every tick, goes back k ticks (k = 1..MaxRollback in turn), re-simulates
// them and must produce the straight world's states byte for byte on every re-simulated tick.
class SyncTest {
public:
    static SyncTestReport Run(const BattleData& battleData, InputScript player1, InputScript player2,
                              const SyncTestOptions& options = {});
};

}  // namespace Velmor::Simulation
