/*
 * Drives the dummy tick by tick against a rival whose state and input are set by hand, and checks
 * the input it leaves behind. The fixture tests switch on the reactions they need in a definition,
 * then step through TickAt, which moves the clocks before the dummy looks at them. The generator
 * has a fixed seed, and where the outcome is a random choice the tests accept either one. The last
 * test is about destruction order instead of input.
 */
#include <gtest/gtest.h>

#include "bots/DummyPlayer.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/IdleState.h"
#include "tests/bots/BotFixture.h"

namespace Velmor::Ai {
namespace {

using Reaction = DummyDefinition::ReactionType;
using Testing::BotWorld;

class Dummy : public ::testing::Test {
protected:
    // The dummy rewrites the input inside the local holder, so the result is the caller's input
    // with the dummy's changes applied. Present is left as the caller set it, which lets tests see
    // whether the dummy turned it on.
    GameInput TickAt(DummyPlayer& dummy, std::int32_t tick, GameInput input = {}) {
        world.SetTick(tick);
        input.Tick = tick;
        InputHolder holder;
        holder.Input = input;
        dummy.Tick(holder);
        return holder.Input;
    }

    BotWorld world;
    RandomGenerator random{11};
};

TEST_F(Dummy, AfterFirstHitGuardsFiftyNineTicksAfterTheStun) {
    DummyDefinition definition;
    definition.Blocking = Reaction::AfterFirstHit;
    DummyPlayer dummy(world.P2(), &world.P1(), definition, random);
    const std::int32_t t = 400;
    world.SetTick(t);
    BotWorld::Enter(world.P2(), *world.P2().hitStunState, 10);
    world.P2().hitStunState->Finished = true;
    EXPECT_TRUE(TickAt(dummy, t).Hold);
    BotWorld::Enter(world.P2(), *world.P2().idleState);
    for (std::int32_t tick = t + 1; tick <= t + 58; ++tick) {
        ASSERT_TRUE(TickAt(dummy, tick).Hold) << tick;
    }
    // With t at 400 the guard covers 400 to 458, which is 59 ticks counting the one where the stun
    // is finished but still current; 459 is the first tick without it.
    EXPECT_FALSE(TickAt(dummy, t + 59).Hold);
    EXPECT_FALSE(TickAt(dummy, t + 60).Hold);
}

TEST_F(Dummy, RangedAlwaysFiresEvery182TicksStampedWithItsTick) {
    DummyDefinition definition;
    definition.Ranged = Reaction::Always;
    DummyPlayer dummy(world.P2(), &world.P1(), definition, random);
    std::vector<std::int32_t> fired;
    for (std::int32_t tick = 100; tick < 700; ++tick) {
        const GameInput input = TickAt(dummy, tick);
        if (input.AttackRanged) {
            EXPECT_EQ(input.Tick, tick);
            EXPECT_TRUE(input.Present);
            fired.push_back(tick);
        }
    }
    // The first shot comes 181 ticks after the first call at 100, then the gaps are 463 - 281 =
    // 182 and 645 - 463 = 182. The next would be due at 827, after the loop has ended.
    EXPECT_EQ(fired, (std::vector<std::int32_t>{281, 463, 645}));
}

TEST_F(Dummy, GrabEscapeReplacesTheInputElevenTicksLater) {
    DummyDefinition definition;
    definition.Blocking = Reaction::Always;
    definition.DashOnGrab = Reaction::Always;
    definition.Ranged = Reaction::Never;
    DummyPlayer dummy(world.P2(), &world.P1(), definition, random);
    // The rival faces the dummy from 1 away: the dummy stands in its grab zone.
    BotWorld::Place(world.P1(), 0.0f, 0.0f, 0.0f, 1.0f);
    BotWorld::Place(world.P2(), 0.0f, 1.0f, 0.0f, -1.0f);
    ASSERT_TRUE(world.P1().InGrabZone());
    const std::int32_t t = 500;
    world.P1().Input = Testing::Pressed(false, false, false, false, PlayerAction::DashForward, {});
    TickAt(dummy, t);
    // The rival's dash is seen for one tick only; clearing it shows that the escape, once pending,
    // no longer depends on that input.
    world.P1().Input = GameInput{};
    for (std::int32_t tick = t + 1; tick <= t + 10; ++tick) {
        const GameInput input = TickAt(dummy, tick);
        ASSERT_TRUE(input.Hold);
        ASSERT_EQ(input.MoveAction, PlayerAction::None);
    }
    // Ticks 501 to 510 still show the plain guard. At 511 the dash takes the guard's place for one
    // tick, and the guard is back at 512.
    const GameInput escape = TickAt(dummy, t + 11);
    EXPECT_TRUE(escape.MoveAction == PlayerAction::DashLeft || escape.MoveAction == PlayerAction::DashRight);
    EXPECT_FALSE(escape.Hold);
    EXPECT_FALSE(escape.AttackRanged);
    EXPECT_EQ(escape.Tick, t + 11);
    EXPECT_TRUE(TickAt(dummy, t + 12).Hold);
}

TEST_F(Dummy, MirrorTurnsTheRivalsMovesAround) {
    DummyDefinition definition;
    definition.Moving = DummyDefinition::MoveType::Mirror;
    DummyPlayer dummy(world.P2(), &world.P1(), definition, random);
    const struct {
        PlayerAction rival;
        PlayerAction own;
        PlayerAction expected;
    } cases[] = {
        {PlayerAction::DashLeft, PlayerAction::None, PlayerAction::DashRight},
        {PlayerAction::DashRight, PlayerAction::None, PlayerAction::DashLeft},
        {PlayerAction::DashForward, PlayerAction::None, PlayerAction::DashBackward},
        {PlayerAction::DashBackward, PlayerAction::None, PlayerAction::DashForward},
        {PlayerAction::None, PlayerAction::DashLeft, PlayerAction::DashLeft},
    };
    std::int32_t tick = 300;
    // The stick is negated on both axes whatever the move. The last case has no rival move to
    // mirror, so the dummy's own DashLeft stays.
    for (const auto& c : cases) {
        world.P1().Input = Testing::Pressed(false, false, false, false, c.rival, {0.5f, 1.0f});
        GameInput own;
        own.MoveAction = c.own;
        const GameInput input = TickAt(dummy, tick++, own);
        EXPECT_EQ(input.MoveAction, c.expected);
        EXPECT_TRUE(input.Present);
        EXPECT_EQ(input.Axis2D, Vector2(-0.5f, -1.0f));
    }
}

TEST_F(Dummy, RandomBlockingDecidesOncePerRivalAttack) {
    DummyDefinition definition;
    definition.Blocking = Reaction::Random;
    DummyPlayer dummy(world.P2(), &world.P1(), definition, random);
    Player& rival = world.P1();
    for (std::int32_t attack = 0; attack < 8; ++attack) {
        const std::int32_t start = 1000 + attack * 100;
        world.SetTick(start);
        BotWorld::Attack(rival, PlayerAction::Attack1, 0);
        const std::int32_t first = rival.CurrentState->CurrentActionData().FirstActiveTick();
        // Out of the danger window: no guard.
        rival.CurrentState->currentTick = start + first - 3;
        EXPECT_FALSE(TickAt(dummy, start + first - 3).Hold);
        // Inside it: one decision, kept for the whole window.
        rival.CurrentState->currentTick = start + first - 2;
        // Either answer is accepted here; what counts is that the two following ticks repeat it.
        // If the first active tick were 12, the window would be ticks 10, 11 and 12 of the attack.
        const bool decided = TickAt(dummy, start + first - 2).Hold;
        for (std::int32_t e = first - 1; e <= first; ++e) {
            rival.CurrentState->currentTick = start + e;
            EXPECT_EQ(TickAt(dummy, start + e).Hold, decided);
        }
    }
}

TEST(DummyLifetime, UnhooksFromALiveFighterAndLeavesAGoneOneAlone) {
    DummyDefinition definition;
    definition.Blocking = Reaction::Always;
    auto world = std::make_unique<BotWorld>();
    {
        DummyPlayer dummy(world->P2(), &world->P1(), definition);
        EXPECT_TRUE(world->P2().OnTick.HasListeners());
    }
    EXPECT_FALSE(world->P2().OnTick.HasListeners());

    // The harness may keep its dummy after the battle scene took the world (and its fighters) away.
    auto kept = std::make_unique<DummyPlayer>(world->P2(), &world->P1(), definition);
    // Here the fighters die before the dummy, so the dummy's destructor must not reach for the
    // listener list of a player that no longer exists.
    world.reset();
    kept.reset();
}

}  // namespace
}  // namespace Velmor::Ai
