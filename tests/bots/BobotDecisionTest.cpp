#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "bots/Bobot.h"
#include "core/gameplay/Frame.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/IdleState.h"
#include "simulation/states/WalkState.h"
#include "tests/bots/BotFixture.h"

namespace Velmor::Ai {
namespace {

using Testing::BotWorld;

GameInput At(std::int32_t tick, GameInput input) {
    input.Tick = tick;
    return input;
}

GameInput Left() {
    return Testing::Pressed(true, false, false, false, PlayerAction::None, {});
}
GameInput Right() {
    return Testing::Pressed(false, true, false, false, PlayerAction::None, {});
}
GameInput Ranged() {
    return Testing::Pressed(false, false, true, false, PlayerAction::None, {});
}

StateAndAction Entry(std::vector<GameInput> inputs, std::int32_t startTick) {
    StateAndAction entry;
    entry.Action.Inputs = std::move(inputs);
    entry.Action.StartTick = startTick;
    return entry;
}

// A sequence long enough never to end inside a test.
StateAndAction Long(GameInput input = Left()) {
    return Entry({At(0, input), At(100000, input)}, 0);
}

class BobotDecision : public ::testing::Test {
protected:
    BobotDecision() : bot(world.P2(), random) {}

    // The driver's order: the world has simulated tick - 1, the bot makes the input for tick.
    GameInput Step(std::int32_t tick) {
        world.SetTick(tick - 1);
        Gameplay::GameTime time;
        time.CurrentTick = tick;
        return bot.Tick(*world.World, time);
    }

    BotWorld world;
    RandomGenerator random{7};
    Bobot bot;
    std::vector<StateAndAction> profile;
};

TEST_F(BobotDecision, PlaysRelativeToTheChoiceStampedEightTicksLater) {
    profile = {Entry({At(1000, Left()), At(1002, Right())}, 1000)};
    bot.SetPossibleActions(profile);

    const GameInput first = Step(500);
    EXPECT_TRUE(bot.MadeNewDecision());
    EXPECT_EQ(first.Tick, 508);
    EXPECT_TRUE(first.Present);
    EXPECT_TRUE(first.AttackLeft);

    const GameInput gap = Step(501);
    EXPECT_EQ(gap.Tick, 509);
    EXPECT_FALSE(gap.Present);
    EXPECT_FALSE(bot.MadeNewDecision());

    EXPECT_TRUE(Step(502).AttackRight);
    EXPECT_TRUE(bot.CurrentActionFinished());

    // The sequence ended: a new decision picks the same entry, which is not started again.
    const GameInput after = Step(503);
    EXPECT_TRUE(bot.MadeNewDecision());
    EXPECT_EQ(bot.SelectedIndex(), 0);
    EXPECT_EQ(bot.CurrentActionStartTick(), 500);
    EXPECT_FALSE(after.Present);
}

TEST_F(BobotDecision, TwoInputsDueAtOneTickPlayTheLater) {
    profile = {Entry({At(10, Left()), At(10, Right()), At(50, Left())}, 10)};
    bot.SetPossibleActions(profile);
    const GameInput input = Step(400);
    EXPECT_TRUE(input.AttackRight);
    EXPECT_FALSE(input.AttackLeft);
}

TEST_F(BobotDecision, DecidesOnNewDecisionStatesAndNewAttacksOnly) {
    profile = {Long()};
    bot.SetPossibleActions(profile);
    Player& me = world.P2();
    struct Phase {
        const char* name;
        std::function<void()> enter;
        bool decides;
    };
    const std::vector<Phase> phases{
        {"first tick", [] {}, true},
        {"still idle", [] {}, false},
        {"walks", [&] { BotWorld::Enter(me, *me.walkState); }, true},
        {"stunned", [&] { BotWorld::Enter(me, *me.hitStunState); }, false},
        {"back to walking after the stun", [&] { BotWorld::Enter(me, *me.walkState); }, false},
        {"attacks", [&] { BotWorld::Attack(me, PlayerAction::Attack1, 0); }, true},
        {"next attack of the chain", [&] { BotWorld::Attack(me, PlayerAction::Attack2, 0); }, true},
        {"same attack", [] {}, false},
        {"idle again", [&] { BotWorld::Enter(me, *me.idleState); }, true},
    };
    std::int32_t tick = 300;
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        world.SetTick(tick - 1);
        phase.enter();
        Step(tick++);
        EXPECT_EQ(bot.MadeNewDecision(), phase.decides);
        // One entry only: every decision picks it and the running sequence goes on.
        EXPECT_EQ(bot.CurrentActionStartTick(), 300);
    }
}

TEST_F(BobotDecision, DifficultyIsClampedAndStoredBack) {
    profile = {Long()};
    bot.SetPossibleActions(profile);
    const struct {
        float set;
        float stored;
    } cases[] = {
        {2.5f, 1.0f}, {-3.0f, -1.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        bot.Difficulty = c.set;
        Step(700);
        EXPECT_EQ(bot.Difficulty, c.stored);
    }
}

TEST_F(BobotDecision, DifficultyScheduleOpensTheTacticWindow) {
    // A recorded ranged attack on every tick shows whether the tactics rewrote the input.
    std::vector<GameInput> inputs;
    for (std::int32_t t = 0; t < 2000; ++t) {
        inputs.push_back(At(t, Ranged()));
    }
    profile = {Entry(inputs, 0)};
    bot.SetPossibleActions(profile);
    struct Case {
        float difficulty;
        std::int32_t periodTick;
        bool recorded;  // the recorded input came through
        bool guard;     // the strong tactics' default guard
    };
    const Case cases[] = {
        {0.5f, 0, false, true},     {0.5f, 149, false, true}, {0.5f, 150, true, false},
        {0.5f, 299, true, false},   {-0.5f, 0, false, false}, {-0.5f, 149, false, false},
        {-0.5f, 150, true, false},  {0.0f, 0, true, false},   {1.0f, 299, false, true},
        {-1.0f, 299, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.difficulty << " at " << c.periodTick);
        bot.Difficulty = c.difficulty;
        // The window follows the tick the input is made for, not the fighters' clocks a tick behind.
        const GameInput input = Step(600 + c.periodTick);
        EXPECT_EQ(input.AttackRanged, c.recorded);
        EXPECT_EQ(input.Hold, c.guard);
        EXPECT_EQ(input.Tick, 608 + c.periodTick);
    }
}

TEST_F(BobotDecision, TimesItsTacticsByTheMatchTickItDecidesFor) {
    // Driven as the match driver does: the clock moves to tick t, the bot makes t's input, then
    // the world steps t. A guard recorded on every tick meets the still empty guard up to match
    // tick 21, is suppressed from tick 22 and is taken anew at tick 66.
    std::vector<GameInput> inputs;
    for (std::int32_t t = 0; t < 200; ++t) {
        inputs.push_back(At(t, Testing::Pressed(false, false, false, true, PlayerAction::None, {})));
    }
    profile = {Entry(inputs, 0)};
    bot.SetPossibleActions(profile);
    std::map<std::int32_t, GameInput> made;
    Gameplay::Frame frame;
    for (std::int32_t t = 1; t <= 70; ++t) {
        frame.Time.CurrentTick = t;
        made[t] = bot.Tick(*world.World, frame.Time);
        EXPECT_EQ(made[t].Tick, t + Bobot::InputDelay);
        world.World->Tick(frame);
    }
    EXPECT_FALSE(made[21].Present);
    EXPECT_TRUE(made[22].Present);
    EXPECT_FALSE(made[22].Hold);
    EXPECT_FALSE(made[65].Hold);
    EXPECT_TRUE(made[66].Hold);
    EXPECT_TRUE(made[70].Hold);
}

TEST_F(BobotDecision, WithoutKnowledgeOnlyTheTacticsPlay) {
    bot.SetPossibleActions(profile);
    const GameInput weak = Step(400);
    EXPECT_FALSE(weak.Present);
    EXPECT_EQ(weak.Tick, 408);
    bot.Difficulty = 1.0f;
    const GameInput strong = Step(401);
    EXPECT_TRUE(strong.Present);
    EXPECT_TRUE(strong.Hold || strong.Dash() || strong.Axis2D != Vector2::Zero());
}

TEST_F(BobotDecision, OddRecordsAreNeverPreferred) {
    // 100 sound entries and 50 with values no battle produces: the pick stays among the sound ones.
    for (int i = 0; i < 100; ++i) {
        profile.push_back(Long());
    }
    for (int i = 0; i < 50; ++i) {
        StateAndAction odd = Long();
        odd.StateRecord.RelativeAngle = std::numeric_limits<float>::quiet_NaN();
        odd.StateRecord.Health = std::numeric_limits<float>::quiet_NaN();
        odd.StateRecord.MyState = static_cast<PlayerStateName>(99);
        odd.StateRecord.ClosestProjectileStartTick = INT32_MIN;
        profile.push_back(odd);
    }
    bot.SetPossibleActions(profile);
    Player& me = world.P2();
    for (std::int32_t tick = 300; tick < 340; ++tick) {
        world.SetTick(tick - 1);
        // Alternating states force a decision every tick.
        BotWorld::Enter(me, tick % 2 == 0 ? static_cast<State&>(*me.walkState) : *me.idleState);
        Step(tick);
        ASSERT_TRUE(bot.MadeNewDecision());
        EXPECT_LT(bot.SelectedIndex(), 100);
    }
}

}  // namespace
}  // namespace Velmor::Ai
