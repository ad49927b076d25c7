/*
 * Plays battles tick by tick and checks the fighters' state afterwards, along with some single
 * rules. Tests that need a world build a Game from the shipped battle content, feed it numbered
 * frames that hold both fighters' inputs, and read the public state of the players. The damage,
 * movement and walk-sector rules are called directly, without a world. The last test sends one
 * scripted stream of inputs through two worlds and compares a byte dump of both fighters after
 * each tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "simulation/contentfiles/FileData.h"
#include "simulation/fighter/InputHolder.h"
#include "simulation/fighter/Player.h"
#include "simulation/states/State.h"
#include "simulation/states/WalkState.h"
#include "simulation/world/Arena.h"
#include "simulation/world/Game.h"
#include "tests/simulation/world/BattleFixture.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

// Copies raw bytes, so it only suits plain values: a pointer or container would add addresses,
// which differ between two equal worlds.
void Append(std::vector<unsigned char>& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Every field of a fighter that the next tick depends on.
void Dump(const Player& p, std::vector<unsigned char>& out) {
    // Floats go in as bits, which is stricter than ==: 0.0 and -0.0 count as different. An array
    // of one type has no padding bytes, whose content would be arbitrary.
    const float values[] = {p.Position.x(), p.Position.y(), p.Position.z(), p.Rotation.x(),
                            p.Rotation.y(), p.Rotation.z(), p.Rotation.w(), p.Health};
    Append(out, values, sizeof(values));
    const std::int32_t ints[] = {static_cast<std::int32_t>(p.CurrentState->Name),
                                 p.CurrentState->startTick,
                                 p.CurrentState->originalStartTick,
                                 p.FreezeFrameLeft,
                                 p.CurrentCombo,
                                 static_cast<std::int32_t>(p.Triggers().size())};
    Append(out, ints, sizeof(ints));
    const StateSnapshot s = p.CurrentState->Snapshot();
    Append(out, &s.PlayerAction, sizeof(s.PlayerAction));
    Append(out, &s.Finished, sizeof(s.Finished));
}

}  // namespace

TEST(Game, ConstructionPlacesFightersAndArena) {
    Game game(*ShippedBattle());
    EXPECT_EQ(game.LastTick, 0);
    EXPECT_EQ(game.Player1->Position, btVector3(-2.0f, 0.0f, -2.0f));
    EXPECT_EQ(game.Player2->Position, btVector3(2.0f, 0.0f, 2.0f));
    EXPECT_EQ(game.Player1->Rotation, btQuaternion::getIdentity());
    EXPECT_EQ(game.Player1->Health, 100.0f);
    EXPECT_FALSE(game.Ended());
    ASSERT_EQ(game.Arena().Walls().size(), 12u);
    const Physics::BoxEntity& wall0 = *game.Arena().Walls()[0];
    // The centre lies sqrt(1.8635² + 6.9547²), about 7.2, from the middle of the arena and 15
    // degrees off the -z axis, half of the 30 degrees that each of twelve walls covers.
    EXPECT_NEAR(wall0.Position().x(), -1.8635f, 1e-3f);
    EXPECT_NEAR(wall0.Position().y(), 3.0f, 1e-6f);
    EXPECT_NEAR(wall0.Position().z(), -6.9547f, 1e-3f);
    EXPECT_NEAR(wall0.Extents().x(), 5.6548667f, 1e-5f);
    // Inner face: the wall centre's distance minus half its depth.
    const btVector3 flat(wall0.Position().x(), 0.0f, wall0.Position().z());
    EXPECT_NEAR(flat.length() - wall0.Extents().z() * 0.5f, Game::ArenaRadius, 1e-4f);
}

TEST(Game, LengthZeroEndsAtOnceUnlessInfinite) {
    Game game(*ShippedBattle(0));
    EXPECT_TRUE(game.Ended());
    Game infinite(*ShippedBattle(1));
    // Counted normally, 60 ticks less 1000 would leave -940; an infinite battle keeps reporting
    // its full 60 and does not end.
    infinite.Infinite = true;
    infinite.LastTick = 1000;
    EXPECT_EQ(infinite.TicksLeft(), 60);
    EXPECT_FALSE(infinite.Ended());
}

TEST(Game, TimeLimitEndsTheBattleOnItsLastTick) {
    // A one-second battle: 60 ticks.
    struct Case {
        std::int32_t tick;
        std::int32_t ticksLeft;
        bool ended;
    };
    // Ticks must ascend, because one game and one tick counter run through all cases. The
    // remainder is 60 minus the tick, so the battle ends at 60 - 60 = 0, and ticking on counts
    // into the negative.
    const Case cases[] = {{1, 59, false}, {59, 1, false}, {60, 0, true}, {61, -1, true}, {62, -2, true}};
    Game game(*ShippedBattle(1));
    std::int32_t tick = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        while (tick < c.tick) {
            ++tick;
            game.Tick(FrameAt(tick, Idle(), Idle()));
        }
        EXPECT_EQ(game.TicksLeft(), c.ticksLeft);
        EXPECT_EQ(game.Ended(), c.ended);
    }
}

TEST(Game, BeforeTickListenerMayTakeAnInputAway) {
    Game game(*ShippedBattle());
    game.Tick(FrameAt(1, Stick(0.0f, 1.0f), Idle()));
    ASSERT_EQ(game.Player1->CurrentState->Name, PlayerStateName::Walk);
    const Game* seenGame = nullptr;
    std::int32_t seenTick = 0;
    const std::int32_t handle =
        game.BeforeTick.Add([&](InputHolder& p1, InputHolder&, Game& world, const Gameplay::GameTime& time) {
            seenGame = &world;
            seenTick = time.CurrentTick;
            // Clearing Present is enough: the stick, guard, attacks and dash set below stay in the
            // input and must still be ignored.
            p1.Input.Present = false;
        });
    GameInput everything = Stick(1.0f, 0.0f);
    everything.Hold = true;
    everything.AttackLeft = everything.AttackRight = everything.AttackRanged = true;
    everything.MoveAction = PlayerAction::DashLeft;
    game.Tick(FrameAt(2, everything, Stick(-1.0f, 0.0f)));
    EXPECT_EQ(seenGame, &game);
    EXPECT_EQ(seenTick, 2);
    // Player1 goes on with its last stick and guard and records no trigger; Player2's input stands.
    const Player& p1 = *game.Player1;
    EXPECT_TRUE(p1.Triggers().empty());
    EXPECT_EQ(p1.InputAxis2D, Vector2(0.0f, 1.0f));
    EXPECT_FALSE(p1.Holding);
    EXPECT_EQ(p1.CurrentState->Name, PlayerStateName::Walk);
    EXPECT_EQ(game.Player2->InputAxis2D, Vector2(-1.0f, 0.0f));

    game.BeforeTick.Remove(handle);
    game.Tick(FrameAt(3, everything, Idle()));
    EXPECT_EQ(p1.InputAxis2D, Vector2(1.0f, 0.0f));
    EXPECT_TRUE(p1.Holding);
}

// A sum of damage and defense of zero or less, as in 10 with -10 or 10 with -30, must give no
// damage rather than a negative or undefined number, and so must a NaN. Equal values of 20 let
// half the damage through.
TEST(Player, DamageAfterDefense) {
    struct Case {
        float damage, defense, expected;
    } cases[] = {{20, 20, 10}, {0, 0, 0}, {10, -10, 0}, {10, -30, 0}, {NAN, 5, 0}, {30, 0, 30}};
    for (const Case& c : cases) {
        const float result = Player::DamageAfterDefense(c.damage, c.defense);
        EXPECT_FALSE(std::isnan(result));
        EXPECT_FLOAT_EQ(result, c.expected) << c.damage << " " << c.defense;
    }
}

TEST(Player, PredictMovePositionKeepsRadiusAndNeverNaN) {
    const btVector3 center(1.0f, 0.0f, 1.0f);
    const btVector3 position(3.0f, 0.0f, 1.0f);
    const btVector3 step =
        Player::PredictMovePosition(0.5f, center, btVector3(1, 0, 0), position, btQuaternion::getIdentity());
    // The call returns a step, not a new position. The fighter starts 2 away from the centre and
    // must still be 2 away after the step, so the move follows the circle instead of its tangent.
    EXPECT_NEAR((position + step - center).length(), 2.0f, 1e-5f);
    // On the centre itself, with no direction or with a NaN in it, the step must be exactly zero;
    // a NaN result would fail isZero() too.
    EXPECT_TRUE(
        Player::PredictMovePosition(0.5f, center, btVector3(1, 0, 0), center, btQuaternion::getIdentity())
            .isZero());
    EXPECT_TRUE(
        Player::PredictMovePosition(0.5f, center, btVector3(0, 0, 0), position, btQuaternion::getIdentity())
            .isZero());
    EXPECT_TRUE(
        Player::PredictMovePosition(0.5f, center, btVector3(NAN, 0, 0), position, btQuaternion::getIdentity())
            .isZero());
}

TEST(WalkState, SectorsIncludingBorders) {
    // +z is forward and +x is right. The angle 0.3926991 is pi / 8, or 22.5 degrees, half of a
    // 45-degree sector, so the last two rows sit on the borders of the forward sector: the
    // right-hand one still counts as forward, the left-hand one already as forward-left.
    struct Case {
        float x, z;
        PlayerAction expected;
    } cases[] = {{0, 1, PlayerAction::WalkForward},
                 {1, 0, PlayerAction::WalkRight},
                 {0, -1, PlayerAction::WalkBackward},
                 {-1, -1, PlayerAction::WalkBackwardLeft},
                 {std::sin(0.3926991f), std::cos(0.3926991f), PlayerAction::WalkForward},
                 {-std::sin(0.3926991f), std::cos(0.3926991f), PlayerAction::WalkForwardLeft}};
    for (const Case& c : cases) {
        WalkState walk;
        walk.setPlayerAction(btVector3(c.x, 0.0f, c.z).normalized());
        EXPECT_EQ(walk.PlayerAction, c.expected) << c.x << " " << c.z;
    }
}

TEST(Player, TriggersLiveThirteenTicksNewestFirst) {
    Game game(*ShippedBattle());
    GameInput both;
    both.Present = true;
    both.AttackLeft = both.AttackRight = true;
    // Freeze player 1 so the triggers stay pending.
    game.Player1->FreezeFrameLeft = 100;
    game.Tick(FrameAt(100, both, GameInput{}));
    ASSERT_EQ(game.Player1->Triggers().size(), 2u);
    EXPECT_EQ(game.Player1->Triggers()[0].TriggerType, TriggerType::AttackRight);
    // 100 + 13 = 113 is the last tick on which the trigger still counts; it goes once the tick
    // number exceeds its expiration, at 114.
    EXPECT_EQ(game.Player1->Triggers()[0].Expiration, 113);
    game.Tick(FrameAt(113, GameInput{}, GameInput{}));
    EXPECT_EQ(game.Player1->Triggers().size(), 2u);
    game.Tick(FrameAt(114, GameInput{}, GameInput{}));
    EXPECT_TRUE(game.Player1->Triggers().empty());
}

TEST(Player, AbsentInputKeepsGuardAndStick) {
    Game game(*ShippedBattle());
    game.Tick(FrameAt(1, Stick(0.0f, 1.0f), GameInput{}));
    GameInput absent = Stick(1.0f, 0.0f);
    absent.Present = false;
    absent.AttackLeft = true;
    game.Tick(FrameAt(2, absent, GameInput{}));
    EXPECT_EQ(game.Player1->InputAxis2D, Vector2(0.0f, 1.0f));
    EXPECT_TRUE(game.Player1->Triggers().empty());
}

// Player 1 circles, dashes every way and guards; player 2 strafes, dashes and guards late.
void Script(std::int32_t tick, GameInput& p1, GameInput& p2) {
    static constexpr PlayerAction dashes[] = {PlayerAction::DashLeft, PlayerAction::DashBackward,
                                              PlayerAction::DashRight, PlayerAction::DashForward};
    p1 = Stick(std::sin(static_cast<float>(tick) * 0.05f), 1.0f);
    p2 = Stick(-1.0f, 0.2f);
    if (tick % 40 == 0) {
        // Tick 40 gives index 1, a backward dash, 80 right and 120 forward. The left dash of tick
        // 160 is overwritten by the guard below, so it comes only at tick 480, where 12 % 4 = 0.
        p1.MoveAction = dashes[(tick / 40) % 4];
    }
    if (tick % 55 == 0) {
        p2.MoveAction = PlayerAction::DashRight;
    }
    // Assigning a new Stick replaces the whole input, dash included, so these windows must come
    // after the dashes to win over them.
    if (tick > 150 && tick <= 200) {
        p1 = Stick(0.0f, 0.0f);
        p1.Hold = true;
    }
    if (tick > 200 && tick <= 360) {
        // Backs away into the wall.
        p1 = Stick(0.0f, -1.0f);
    }
    if (tick > 360 && tick <= 380) {
        p1 = Stick(0.0f, 0.0f);
    }
    if (tick > 400) {
        p2 = Stick(0.0f, 0.0f);
        p2.Hold = true;
    }
}

// Two worlds built alike get the same frames, so a difference can only come from something outside
// the inputs, such as uninitialised memory or shared state. The other measurements are taken from
// world a alone, since b has to match it at every tick.
TEST(Game, ScriptedWorldsFromShippedContentStayByteIdentical) {
    Game a(*ShippedBattle());
    Game b(*ShippedBattle());
    std::set<PlayerStateName> visited1, visited2;
    float turned1 = 0.0f;
    float farthest1 = 0.0f;
    std::vector<unsigned char> dumpA, dumpB;
    for (std::int32_t tick = 1; tick <= 480; ++tick) {
        GameInput p1, p2;
        Script(tick, p1, p2);
        const btQuaternion before = a.Player1->Rotation;
        a.Tick(FrameAt(tick, p1, p2));
        b.Tick(FrameAt(tick, p1, p2));
        // Adds the size of each turn, whichever way it goes, so swings back and forth add up
        // instead of cancelling out.
        turned1 += before.angleShortestPath(a.Player1->Rotation);
        visited1.insert(a.Player1->CurrentState->Name);
        farthest1 =
            std::max(farthest1, btVector3(a.Player1->Position.x(), 0, a.Player1->Position.z()).length());
        visited2.insert(a.Player2->CurrentState->Name);
        dumpA.clear();
        dumpB.clear();
        Dump(*a.Player1, dumpA);
        Dump(*a.Player2, dumpA);
        Dump(*b.Player1, dumpB);
        Dump(*b.Player2, dumpB);
        // Compared inside the loop, and fatal, so the message names the first tick on which the
        // worlds part.
        ASSERT_EQ(dumpA, dumpB) << "tick " << tick;
        for (const Player* p : {a.Player1.get(), a.Player2.get()}) {
            ASSERT_TRUE(std::isfinite(p->Position.x()) && std::isfinite(p->Position.z())) << tick;
            // The walls keep the body inside the arena (a little slack for the push-out lag).
            ASSERT_LE(btVector3(p->Position.x(), 0, p->Position.z()).length(), Game::ArenaRadius + 0.05f)
                << tick;
            ASSERT_EQ(p->Position.y(), p->floorY) << tick;
        }
    }
    for (PlayerStateName name : {PlayerStateName::Walk, PlayerStateName::Dash, PlayerStateName::BlockStart,
                                 PlayerStateName::Block, PlayerStateName::Idle}) {
        EXPECT_TRUE(visited1.count(name)) << EnumName(name);
    }
    EXPECT_TRUE(visited2.count(PlayerStateName::Dash));
    // Player 1 reached the wall and was held there.
    EXPECT_GT(farthest1, Game::ArenaRadius - a.Player1->BodyRadius() - 0.05f);
    EXPECT_TRUE(a.Player2->IsBlock());
    // Circling the rival keeps turning towards it.
    EXPECT_GT(turned1, 1.0f);
    const btVector3 toRival = (a.Player2->Position - a.Player1->Position).normalized();
    // A dot product of 0.9 between unit vectors allows about 26 degrees off the rival.
    EXPECT_GT(a.Player1->Forward().dot(toRival), 0.9f);
    EXPECT_FALSE(a.Ended());
    EXPECT_EQ(a.TicksLeft(), a.TotalTicks() - 480);
}
