#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "bots/Bobot.h"
#include "simulation/states/IdleState.h"
#include "tests/bots/BotFixture.h"

namespace Velmor::Ai {
namespace {

using Testing::BotWorld;

TEST(BobotGeometry, OffsetsAndRoomToTheEdge) {
    const btVector3 origin(0.0f, 0.0f, 0.0f);
    const btVector3 north(0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(Bobot::rightDistanceToPointAxis(origin, north, {1.0f, 0.0f, 5.0f}), 1.0f);
    EXPECT_FLOAT_EQ(Bobot::rightDistanceToPointAxis(origin, north, {-2.0f, 3.0f, 5.0f}), -2.0f);
    EXPECT_FLOAT_EQ(Bobot::forwardDistancetoPointAxis(origin, north, {1.0f, 0.0f, 5.0f}), 5.0f);
    // Not normalised: the offsets are in units of the direction's length.
    EXPECT_FLOAT_EQ(Bobot::forwardDistancetoPointAxis(origin, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 4.0f}), 2.0f);

    const Bobot::EdgeRoom centre = Bobot::distancesToEdge(origin, north);
    EXPECT_NEAR(centre.Right, 4.2, 1e-6);
    EXPECT_NEAR(centre.Left, 4.2, 1e-6);
    const Bobot::EdgeRoom east = Bobot::distancesToEdge({3.0f, 0.0f, 0.0f}, north);
    EXPECT_NEAR(east.Right, 1.2, 1e-5);
    EXPECT_NEAR(east.Left, 7.2, 1e-5);
}

TEST(BobotGeometry, SideDashByLateralOffset) {
    const btVector3 north(0.0f, 0.0f, 1.0f);
    const struct {
        const char* name;
        float offset;
        btVector3 position;
        std::optional<PlayerAction> expected;
    } cases[] = {
        {"passing on my left", -0.5f, {0.0f, 0.0f, 0.0f}, PlayerAction::DashRight},
        {"passing on my right", 0.5f, {0.0f, 0.0f, 0.0f}, PlayerAction::DashLeft},
        {"straight at me near the east wall", 0.02f, {3.0f, 0.0f, 0.0f}, PlayerAction::DashLeft},
        {"straight at me near the west wall", 0.02f, {-3.0f, 0.0f, 0.0f}, PlayerAction::DashRight},
        {"outside the arena: no room either side", 0.0f, {5.0f, 0.0f, 0.0f}, PlayerAction::DashLeft},
        {"not a number", NAN, {0.0f, 0.0f, 0.0f}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameInput input;
        Bobot::avoidProjectileAccordingToParallelDistance(
            input, c.offset, c.position, c.name[0] == 'o' ? btVector3(1.0f, 0.0f, 0.0f) : north);
        EXPECT_EQ(input.MoveAction, c.expected.value_or(PlayerAction::None));
    }
}

class BobotTactics : public ::testing::Test {
protected:
    BobotTactics() : bot(world.P1(), random) {}

    // The match at `tick`, as the bot's tactics read it.
    void At(std::int32_t tick) {
        world.SetTick(tick);
        bot.SetMatchClock(world.Clock);
    }

    StateRecord Record() const {
        return Bobot::stateRecordFromGame(*world.World, world.P1(), world.P2(), world.P1().Time);
    }

    BotWorld world;
    RandomGenerator random{5};
    Bobot bot;
};

TEST_F(BobotTactics, AvoidFlinchesKeepsAGuardThenSuppressesIt) {
    const GameInput hold = Testing::Pressed(false, false, false, true, PlayerAction::None, {});
    const GameInput attack = Testing::Pressed(true, false, false, false, PlayerAction::None, {});
    struct Step {
        std::int32_t tick;
        GameInput input;
        bool acted;
        bool hold;
        bool present;
    };
    const Step steps[] = {
        {10, hold, true, false, false},     // the battle's start: the still empty guard
        {100, hold, false, true, true},     // taken
        {110, attack, true, true, true},    // kept, whatever was asked
        {121, attack, true, true, true},    // the 21st tick
        {122, hold, true, false, true},     // suppressed
        {130, attack, false, false, true},  // attacks pass
        {165, hold, true, false, true},     // still suppressed
        {166, hold, false, true, true},     // free again: taken anew
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tick);
        At(step.tick);
        GameInput input = step.input;
        input.Tick = step.tick + 8;
        EXPECT_EQ(bot.avoidFlinches(*world.World, input), step.acted);
        EXPECT_EQ(input.Hold, step.hold);
        EXPECT_EQ(input.Present, step.present);
        EXPECT_EQ(input.Tick, step.tick + 8);
    }
}

TEST_F(BobotTactics, GetCloserWalksInThirtyOneTicksThenWaits) {
    const float lightFull = bot.Distances().LightFull;
    ASSERT_LT(lightFull + 0.05f, 1.1f * bot.dashForwardDistasnce);
    const auto at = [&](float distance) {
        BotWorld::Place(world.P1(), 0.0f, 0.0f, 0.0f, 1.0f);
        BotWorld::Place(world.P2(), 0.0f, distance, 0.0f, -1.0f);
    };
    std::vector<std::int32_t> walked;
    for (std::int32_t tick = 0; tick < 400; ++tick) {
        At(tick);
        // Close in once, at tick 100: the first walk-in ends there.
        at(tick == 100 ? lightFull - 0.1f : lightFull + 0.05f);
        GameInput input;
        if (bot.getCloser(*world.World, input, Record())) {
            EXPECT_EQ(input.Axis2D, Vector2(0.0f, 1.0f));
            walked.push_back(tick);
        }
    }
    ASSERT_FALSE(walked.empty());
    // From the battle's start it walks until it is close.
    for (std::int32_t tick = 0; tick < 100; ++tick) {
        EXPECT_EQ(walked[static_cast<std::size_t>(tick)], tick);
    }
    // Then walk-ins of 31 ticks with pauses of 30 to 59 ticks after the last tick of each.
    std::vector<std::pair<std::int32_t, std::int32_t>> runs;
    for (std::size_t i = 100; i < walked.size(); ++i) {
        if (runs.empty() || walked[i] != runs.back().second + 1) {
            runs.push_back({walked[i], walked[i]});
        } else {
            runs.back().second = walked[i];
        }
    }
    ASSERT_GE(runs.size(), 3u);
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        EXPECT_EQ(runs[i].second - runs[i].first, 30);
        const std::int32_t pause = runs[i + 1].first - runs[i].second;
        EXPECT_GE(pause, 30);
        EXPECT_LE(pause, 59);
    }
}

TEST_F(BobotTactics, PerfectShieldWindowAgainstAMeleeAttack) {
    Player& rival = world.P2();
    At(600);
    BotWorld::Attack(rival, PlayerAction::Attack1, 0);
    const std::int32_t first = rival.CurrentState->CurrentActionData().FirstActiveTick();
    ASSERT_GE(first, 8);
    const struct {
        std::int32_t elapsed;
        float distance;
        bool guards;
    } cases[] = {
        {0, 1.5f, true},
        {first - 8, 2.0f, true},
        {first - 7, 1.5f, false},
        {0, 2.1f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapsed << " ticks in at " << c.distance);
        BotWorld::Place(world.P1(), 0.0f, 0.0f, 0.0f, 1.0f);
        BotWorld::Place(rival, 0.0f, c.distance, 0.0f, -1.0f);
        rival.CurrentState->currentTick = rival.CurrentState->startTick + c.elapsed;
        GameInput input = Testing::Pressed(true, false, false, false, PlayerAction::None, {0.0f, 1.0f});
        EXPECT_EQ(bot.tryPerfectShield(*world.World, input, Record()), c.guards);
        EXPECT_EQ(input.Hold, c.guards);
        EXPECT_EQ(input.AttackLeft, !c.guards);
    }
}

TEST_F(BobotTactics, ComboPressesAgainWhileTheLandedChainRuns) {
    Player& me = world.P1();
    At(700);
    BotWorld::Attack(me, PlayerAction::HeavyAttack1, 3);
    me.lastHit.Valid = true;
    me.lastHit.PlayerAction = PlayerAction::HeavyAttack1;
    GameInput input;
    EXPECT_TRUE(bot.combo(input));
    EXPECT_TRUE(input.AttackRight);
    // The hit is gone from the record, the state goes on: still pressing.
    me.lastHit.Reset();
    input = GameInput{};
    EXPECT_TRUE(bot.combo(input));
    EXPECT_TRUE(input.AttackRight);
    // A new state ends the follow-up.
    At(720);
    BotWorld::Enter(me, *me.idleState);
    input = GameInput{};
    EXPECT_FALSE(bot.combo(input));
    EXPECT_FALSE(input.Present);
    // A blocked hit or the end of a chain is not followed up.
    for (const PlayerAction action : {PlayerAction::Attack3, PlayerAction::Attack1}) {
        BotWorld::Attack(me, action, 0);
        me.lastHit.Valid = true;
        me.lastHit.PlayerAction = action;
        me.lastHit.Blocked = action == PlayerAction::Attack1;
        EXPECT_FALSE(bot.combo(input));
    }
}

TEST_F(BobotTactics, PreventStupidStuffDropsAttacksOutOfReach) {
    const WeaponDistances& reach = bot.Distances();
    const struct {
        float distance;
        float sideways;
        bool left;
        bool right;
        bool ranged;
    } cases[] = {
        {reach.LightFirst - 0.05f, 0.0f, true, true, false},
        {reach.LightFirst + 0.05f, 0.0f, false, reach.LightFirst + 0.05f <= reach.HeavyFirst, false},
        {3.5f, 0.0f, false, false, true},
        {3.5f, 1.0f, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        BotWorld::Place(world.P1(), 0.0f, 0.0f, 0.0f, 1.0f);
        BotWorld::Place(world.P2(), c.sideways, c.distance, 0.0f, -1.0f);
        GameInput input = Testing::Pressed(true, true, true, false, PlayerAction::None, {});
        EXPECT_TRUE(bot.preventStupidStuff(input, Record()));
        EXPECT_EQ(input.AttackLeft, c.left);
        EXPECT_EQ(input.AttackRight, c.right);
        EXPECT_EQ(input.AttackRanged, c.ranged);
    }
}

}  // namespace
}  // namespace Velmor::Ai
