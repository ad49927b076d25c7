#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "simulation/fighter/Player.h"
#include "simulation/synctest/SyncTest.h"
#include "simulation/world/Game.h"
#include "tests/simulation/world/BattleFixture.h"
#include "tests/support/Sanitized.h"

using namespace Velmor;
using namespace Velmor::Simulation;

namespace {

using Testing::Sanitized;

// 200 battles in ten groups (ctest runs them side by side); fewer and shorter under the
// sanitizers. Each group mixes random-against-random, script-against-random and
// script-against-script battles of different lengths.
constexpr int Groups = 10;
constexpr int PerGroup = 20;

struct Battle {
    std::unique_ptr<BattleData> Data;
    std::int32_t Seconds = 0;
    InputScript Player1 = InputScript::Scripted();
    InputScript Player2 = InputScript::Scripted();
};

Battle Seeded(int battleIndex, std::int32_t seconds) {
    Battle battle;
    battle.Seconds = seconds;
    battle.Data = Testing::ShippedBattle(seconds);
    battle.Data->Seed = battleIndex;
    const auto seed = static_cast<std::uint64_t>(battleIndex) * 7919u + 1u;
    battle.Player1 = battleIndex % 4 == 3 ? InputScript::Scripted(battleIndex) : InputScript::Random(seed);
    battle.Player2 =
        battleIndex % 4 >= 2 ? InputScript::Scripted(battleIndex * 13 + 5) : InputScript::Random(seed + 1);
    return battle;
}

SyncTestReport Check(Battle battle, RestorePath path, std::int32_t ticksAfterEnd = 0) {
    SyncTestOptions options;
    options.MaxTicks = battle.Seconds * 60 + 1 + ticksAfterEnd;
    options.TicksAfterEnd = ticksAfterEnd;
    options.Path = path;
    return SyncTest::Run(*battle.Data, std::move(battle.Player1), std::move(battle.Player2), options);
}

class Rollback : public testing::TestWithParam<std::tuple<int, RestorePath>> {};

// Restored from its own save, from the straight world's bytes, and from those bytes into a new
// world (the client's rollback to a server state, a reconnect, a replay jump), every re-simulated
// tick of the battle is the straight run's. A new world per rollback costs a world's
// construction, so that path plays one battle of each group, each of the four pairings in turn.
TEST_P(Rollback, EveryRollbackReSimulatesTheStraightRunByteForByte) {
    const auto [group, path] = GetParam();
    const bool fresh = path == RestorePath::BytesIntoFreshWorld;
    const int battles = fresh ? 1 : Sanitized() ? 2 : PerGroup;
    for (int i = 0; i < battles; ++i) {
        const int battleIndex = group * PerGroup + (fresh ? group % 4 : i);
        const std::int32_t seconds = Sanitized() ? (fresh ? 3 : 8) : 10 + (battleIndex % 3) * 5;
        const SyncTestReport report = Check(Seeded(battleIndex, seconds), path);
        ASSERT_TRUE(report.Passed) << "battle " << battleIndex << "\n" << report.Failure;
        EXPECT_GT(report.Rollbacks, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Battles, Rollback,
                         testing::Combine(testing::Range(0, Groups),
                                          testing::Values(RestorePath::InMemory, RestorePath::Bytes,
                                                          RestorePath::BytesIntoFreshWorld)),
                         [](const testing::TestParamInfo<std::tuple<int, RestorePath>>& info) {
                             return std::string(RestorePathName(std::get<1>(info.param))) + "_" +
                                    std::to_string(std::get<0>(info.param));
                         });

// Past the end, a fighter knocked down dead slides the way it was thrown, which its record does
// not carry: restored from bytes it is thrown away from where its rival stands then, which can
// differ from the straight run in the last bits (and more while the winner's attack still moves
// it). The world's own save still replays exactly, and the same bytes give the same battle in a
// world that has lived the battle and in a new one.
TEST(RollbackPastTheEnd, OwnSaveIsExactAndBothBytePathsAgree) {
    constexpr std::int32_t Seconds = 5;
    constexpr std::int32_t AfterEnd = 120;
    const std::vector<int> seeds = Sanitized() ? std::vector<int>{1} : std::vector<int>{1, 6};
    for (const int seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto battle = [seed] {
            Battle b;
            b.Seconds = Seconds;
            b.Data = Testing::ShippedBattle(Seconds);
            b.Player1 = seed % 2 ? InputScript::Scripted(seed) : InputScript::Random(seed * 31 + 7);
            b.Player2 = InputScript::Random(seed * 17 + 3);
            return b;
        };
        const SyncTestReport own = Check(battle(), RestorePath::InMemory, AfterEnd);
        EXPECT_TRUE(own.Passed) << own.Failure;
        const SyncTestReport bytes = Check(battle(), RestorePath::Bytes, AfterEnd);
        const SyncTestReport fresh = Check(battle(), RestorePath::BytesIntoFreshWorld, AfterEnd);
        ASSERT_FALSE(bytes.Threw) << bytes.Failure;
        ASSERT_FALSE(fresh.Threw) << fresh.Failure;
        EXPECT_EQ(bytes.Rollbacks, own.Rollbacks);
        EXPECT_EQ(fresh.Rollbacks, own.Rollbacks);
        EXPECT_EQ(fresh.MismatchedRollbacks, bytes.MismatchedRollbacks);
        EXPECT_EQ(fresh.Digest, bytes.Digest);
        // Only the end's slide may differ: at most the rollbacks that reach into it.
        EXPECT_LE(bytes.MismatchedRollbacks, AfterEnd) << bytes.Failure;
    }
}

// The rollback check must notice a field that a restore misses: here the rival's health is
// nudged after every restore, which the straight run never sees.
TEST(RollbackCheck, ReportsTheTickAndTheFirstDifferingByte) {
    const auto battle = Testing::ShippedBattle(5);
    SyncTestOptions options;
    options.MaxTicks = 60;
    options.Tamper = [](Game& game) { game.Player2->Health -= 1.0f; };
    const SyncTestReport report =
        SyncTest::Run(*battle, InputScript::Scripted(0), InputScript::Scripted(9), options);
    ASSERT_FALSE(report.Passed);
    EXPECT_NE(report.Failure.find("Tick 2 differs after a rollback of 1 ticks"), std::string::npos)
        << report.Failure;
    EXPECT_NE(report.Failure.find("Player2.Health"), std::string::npos);
}

}  // namespace
