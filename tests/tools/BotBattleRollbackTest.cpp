#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RandomGenerator.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/synctest/SyncTest.h"
#include "tests/support/Sanitized.h"
#include "tests/support/ShippedContent.h"
#include "tools/battle/BotBattle.h"

using namespace Velmor;

namespace {

// Bots and the dummy play far more varied battles than scripted fighters (grabs at close
// range, projectiles while guarding, punishes): each battle, replayed from the inputs as they
// took effect, must survive every rollback of 1 to 8 ticks.
TEST(BotBattleRollback, RecordedBotBattlesReplayExactlyThroughRollbacks) {
    struct Case {
        const char* p1;
        const char* p2;
    };
    const std::vector<Case> cases{
        {"bot:tavine:1", "bot:merko:-1"}, {"bot:rudel:0.5", "dummy"}, {"bot:ivra:0.8", "bot:none:1"}};
    const bool sanitized = Testing::Sanitized();
    const std::int32_t seconds = sanitized ? 5 : 30;
    for (std::size_t i = 0; i < (sanitized ? 1 : cases.size()); ++i) {
        SCOPED_TRACE(std::string(cases[i].p1) + " against " + cases[i].p2);
        const auto battle = Testing::ShippedBattle(seconds);
        Tools::BotBattle run(*battle, *Tools::FighterSpec::Parse(cases[i].p1),
                             *Tools::FighterSpec::Parse(cases[i].p2), 100 + i);
        run.RecordInputs = true;
        run.Run(seconds * 60 + 1);
        ASSERT_FALSE(run.TakenInputs(1).empty());

        Simulation::SyncTestOptions options;
        options.MaxTicks = seconds * 60 + 1;
        const auto report = run.CheckRollback(*battle, options);
        EXPECT_TRUE(report.Passed) << report.Failure;
        EXPECT_GT(report.Rollbacks, 0);
    }
}

// The bots draw from the battle's own generator: a seeded bot battle is the same battle however
// many others ran before it and whatever else drew from the process-wide generator.
TEST(BotBattleRollback, ASeededBotBattleReplaysExactly) {
    const auto battle = Testing::ShippedBattle(10);
    const auto play = [&](std::uint64_t seed) {
        Tools::BotBattle run(*battle, *Tools::FighterSpec::Parse("bot:tavine:1"),
                             *Tools::FighterSpec::Parse("dummy"), seed);
        return run.Run(10 * 60 + 1);
    };
    const Simulation::BattleResult first = play(5);
    play(6);
    for (int i = 0; i < 17; ++i) {
        RandomGenerator::Shared().Range(0, 100);
    }
    const Simulation::BattleResult again = play(5);
    EXPECT_EQ(again.Hash, first.Hash);
    EXPECT_EQ(again.Ticks, first.Ticks);
    EXPECT_EQ(again.Winner, first.Winner);
}

}  // namespace
