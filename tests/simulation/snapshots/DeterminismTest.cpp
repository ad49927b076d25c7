#include <gtest/gtest.h>

#include <cstdint>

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

class Rollback : public testing::TestWithParam<int> {};

TEST_P(Rollback, EveryRollbackReSimulatesTheStraightRunByteForByte) {
    const int perGroup = Sanitized() ? 2 : 20;
    for (int i = 0; i < perGroup; ++i) {
        const int battleIndex = GetParam() * perGroup + i;
        const std::int32_t seconds = Sanitized() ? 8 : 10 + (battleIndex % 3) * 5;
        const auto battle = Testing::ShippedBattle(seconds);
        battle->Seed = battleIndex;
        const auto seed = static_cast<std::uint64_t>(battleIndex) * 7919u + 1u;
        InputScript p1 =
            battleIndex % 4 == 3 ? InputScript::Scripted(battleIndex) : InputScript::Random(seed);
        InputScript p2 = battleIndex % 4 >= 2 ? InputScript::Scripted(battleIndex * 13 + 5)
                                              : InputScript::Random(seed + 1);
        SyncTestOptions options;
        options.MaxTicks = seconds * 60 + 1;
        const SyncTestReport report = SyncTest::Run(*battle, std::move(p1), std::move(p2), options);
        ASSERT_TRUE(report.Passed) << "battle " << battleIndex << "\n" << report.Failure;
        EXPECT_GT(report.Rollbacks, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Battles, Rollback, testing::Range(0, Groups));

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
