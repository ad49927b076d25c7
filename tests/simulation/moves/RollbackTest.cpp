/*
 * Checks that a battle restored to an earlier tick and simulated again reaches the same states as
 * one that ran straight through. The first test saves one game after each tick, then feeds those
 * saves to a second game that keeps jumping back and replaying. Both games draw their inputs from
 * the same function of the tick number. The second test hands scripted battles to the sync test
 * and expects its report to pass.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "simulation/fighter/Player.h"
#include "simulation/projectiles/EmissionsManager.h"
#include "simulation/snapshots/GameState.h"
#include "simulation/snapshots/RollbackSave.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/SyncTest.h"
#include "tests/simulation/moves/MovesFixture.h"
#include "tests/simulation/world/BattleFixture.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

constexpr std::int32_t Ticks = 260;

// Both cannons fire across the arena while one fighter bleeds, then the rocket fighter closes in.
std::pair<GameInput, GameInput> InputsAt(std::int32_t tick) {
    // Depends on nothing but `tick`: a replayed tick must get the input it got the first time, or
    // the states would part for reasons other than the restore.
    GameInput a = Idle();
    GameInput b = Idle();
    a.AttackRanged = tick == 5 || tick == 60;
    b.AttackRanged = tick == 8;
    if (tick > 150 && tick < 200) {
        a.Axis2D = {0.0f, 1.0f};
    }
    a.AttackLeft = tick > 200 && tick % 6 == 0;
    return {a, b};
}

std::unique_ptr<Game> Staged() {
    auto game = NewGame();
    Place(*game, {0, 0, -1.7f}, {0, 0, 1.7f});
    game->Player2->Rotation = btQuaternion(btVector3(0, 1, 0), 3.14159265f);
    game->Player2->StartBleeding(2.0f, 200);
    return game;
}

void Simulate(Game& game, std::int32_t tick) {
    const auto [a, b] = InputsAt(tick);
    game.Tick(FrameAt(tick, a, b));
}

}  // namespace

TEST(Rollback, ProjectilesAndBleedingReplayExactly) {
    auto straight = Staged();
    std::map<std::int32_t, RollbackSave> history;
    bool flying = false;
    for (std::int32_t tick = 1; tick <= Ticks; ++tick) {
        Simulate(*straight, tick);
        history[tick] = straight->Save();
        flying = flying || (!straight->Player1->EmissionsManager->Emissions.empty() &&
                            !straight->Player2->EmissionsManager->Emissions.empty());
    }
    // Both sides must have had a projectile in flight on one tick, and the bleeding rival must
    // have lost health; otherwise the comparison below would pass without covering them.
    ASSERT_TRUE(flying);
    ASSERT_LT(straight->Player2->Health, straight->Player2->TotalHealth);

    // A second world goes back `depth` ticks every few ticks and must meet the straight one
    // again on every re-simulated tick.
    auto rolled = Staged();
    std::int32_t tick = 1;
    for (; tick <= Ticks; ++tick) {
        Simulate(*rolled, tick);
        if (tick % 5 != 0 || tick < 10) {
            continue;
        }
        // Depths run from 1 to 8. Tick 10 gives 1 + 2 % 8 = 3, so tick 7 is restored and 8, 9 and
        // 10 run again.
        const std::int32_t depth = 1 + (tick / 5) % 8;
        Gameplay::GameTime back;
        back.CurrentTick = tick - depth;
        rolled->Restore(history[tick - depth], back);
        for (std::int32_t t = tick - depth + 1; t <= tick; ++t) {
            Simulate(*rolled, t);
            const GameState state = rolled->State();
            ASSERT_TRUE(state == history[t].State)
                << "rolled back " << depth << " from " << tick << ", tick " << t << "\n"
                << Simulation::HeadlessBattle::Differences(state, history[t].State);
        }
    }
}

TEST(Rollback, ScriptedBattlesPassTheRollbackCheck) {
    for (const std::int32_t phase : {0, 5}) {
        const auto report =
            Simulation::SyncTest::Run(*ShippedBattle(20), Simulation::InputScript::Scripted(phase),
                                      Simulation::InputScript::Scripted(phase + 3));
        EXPECT_TRUE(report.Passed) << report.Failure;
    }
}
