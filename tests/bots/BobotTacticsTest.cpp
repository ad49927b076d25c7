/*
 * Calls the bot's tactics one at a time, without its decision step, and checks how each rewrites
 * an input. The fixture's bot plays the first fighter, and a test sets the clock, places the
 * fighters, perhaps fires a projectile, and only then takes a state record and calls the tactic.
 * Most tactics return whether they acted and change the input they are given, so both are checked.
 * Some keep memory between calls, such as a running guard, walk-in or combo, which makes the order
 * of steps part of those tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "bots/Bobot.h"
#include "bots/ProjectileFacts.h"
#include "core/Log.h"
#include "simulation/projectiles/EmissionsManager.h"
#include "simulation/states/IdleState.h"
#include "tests/bots/BotFixture.h"

namespace Velmor::Ai {
namespace {

using Testing::BotWorld;

// Facing north, right is +x, and height plays no part: the point at (-2, 3, 5) is still 2 to the
// left.
TEST(BobotGeometry, OffsetsAndRoomToTheEdge) {
    const btVector3 origin(0.0f, 0.0f, 0.0f);
    const btVector3 north(0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(Bobot::rightDistanceToPointAxis(origin, north, {1.0f, 0.0f, 5.0f}), 1.0f);
    EXPECT_FLOAT_EQ(Bobot::rightDistanceToPointAxis(origin, north, {-2.0f, 3.0f, 5.0f}), -2.0f);
    EXPECT_FLOAT_EQ(Bobot::forwardDistancetoPointAxis(origin, north, {1.0f, 0.0f, 5.0f}), 5.0f);
    // Not normalised: the offsets are in units of the direction's length.
    EXPECT_FLOAT_EQ(Bobot::forwardDistancetoPointAxis(origin, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 4.0f}), 2.0f);

    // The arena reaches 4.2 to each side of its centre here. Standing at x = 3 leaves 4.2 - 3 =
    // 1.2 on the right and 4.2 + 3 = 7.2 on the left.
    const Bobot::EdgeRoom centre = Bobot::distancesToEdge(origin, north);
    EXPECT_NEAR(centre.Right, 4.2, 1e-6);
    EXPECT_NEAR(centre.Left, 4.2, 1e-6);
    const Bobot::EdgeRoom east = Bobot::distancesToEdge({3.0f, 0.0f, 0.0f}, north);
    EXPECT_NEAR(east.Right, 1.2, 1e-5);
    EXPECT_NEAR(east.Left, 7.2, 1e-5);
}

TEST(BobotGeometry, SideDashByLateralOffset) {
    const btVector3 north(0.0f, 0.0f, 1.0f);
    const btVector3 east(1.0f, 0.0f, 0.0f);
    // The sign of the offset tells the side the projectile passes on, and the dash goes to the
    // other. At 0.02 it counts as a straight hit and the side with more room wins: at x = 3 that
    // is the left, with 7.2 against 1.2. With equal room the dash goes left.
    const struct {
        const char* name;
        float offset;
        btVector3 position;
        btVector3 facing;
        std::optional<PlayerAction> expected;
    } cases[] = {
        {"passing on my left", -0.5f, {0.0f, 0.0f, 0.0f}, north, PlayerAction::DashRight},
        {"passing on my right", 0.5f, {0.0f, 0.0f, 0.0f}, north, PlayerAction::DashLeft},
        {"straight at me near the east wall", 0.02f, {3.0f, 0.0f, 0.0f}, north, PlayerAction::DashLeft},
        {"straight at me near the west wall", 0.02f, {-3.0f, 0.0f, 0.0f}, north, PlayerAction::DashRight},
        {"outside the arena: no room either side", 0.0f, {5.0f, 0.0f, 0.0f}, east, PlayerAction::DashLeft},
        {"not a number", NAN, {0.0f, 0.0f, 0.0f}, north, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh input has no move, so an offset that is not a number must leave
        // PlayerAction::None in place.
        GameInput input;
        Bobot::avoidProjectileAccordingToParallelDistance(input, c.offset, c.position, c.facing);
        EXPECT_EQ(input.MoveAction, c.expected.value_or(PlayerAction::None));
    }
}

// The bot controls P1 and P2 is the rival. world and random are declared before bot because
// members are built in declaration order and the bot's constructor takes both. The fixed seed
// makes the random tactics repeat from run to run.
class BobotTactics : public ::testing::Test {
protected:
    BobotTactics() : bot(world.P1(), random) {}

    // The match at `tick`, as the bot's tactics read it.
    void At(std::int32_t tick) {
        // The tactics read the bot's match clock as well as the world, so both must move together.
        // Without the second call a tactic would time itself by an earlier tick.
        world.SetTick(tick);
        bot.SetMatchClock(world.Clock);
    }

    StateRecord Record() const {
        // Built from the world as it stands, so it has to be taken after the fighters are placed
        // and the projectile is fired.
        return Bobot::stateRecordFromGame(*world.World, world.P1(), world.P2(), world.Clock);
    }

    // One live projectile of the rival, fired at `startTick` from `from` at `speed` (units per
    // second), placed where it is at the current tick.
    void Fire(EmissionType type, btVector3 from, btVector3 speed, std::int32_t startTick) {
        EmissionSnapshot shot;
        shot.EmissionType = type;
        shot.PlayerAction =
            type == EmissionType::Rocket ? PlayerAction::RocketAttack : PlayerAction::GrenadeAttack;
        shot.StartPosition = from;
        shot.Speed = speed;
        shot.StartTick = startTick;
        shot.ActionStartTick = startTick;
        shot.DeathTick = startTick + Emission::DefaultLifeTime;
        world.P2().EmissionsManager->Sync({shot});
    }

    // Me at (x, 0, 0) facing north; the rival 3.5 ahead, facing me.
    void Stand(float x = 0.0f) {
        BotWorld::Place(world.P1(), x, 0.0f, 0.0f, 1.0f);
        BotWorld::Place(world.P2(), x, 3.5f, 0.0f, -1.0f);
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
    // One bot runs through all steps, so their order matters. A guard taken at tick g is kept
    // through g + 21, suppressed from g + 22 to g + 65 and free again at g + 66. With g = 100 that
    // gives 121, 122, 165 and 166. The battle starts as if an empty guard had been taken at tick
    // 0, which is why the hold asked for at tick 10 is replaced by an absent input.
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
        // The stamp differs from the current tick, which shows that a replaced input still keeps
        // the tick it was made for.
        input.Tick = step.tick + 8;
        // Taking the guard at tick 100 returns false, since the input passes as it was asked for.
        // True means the tactic changed or replaced it.
        EXPECT_EQ(bot.avoidFlinches(*world.World, input), step.acted);
        EXPECT_EQ(input.Hold, step.hold);
        EXPECT_EQ(input.Present, step.present);
        EXPECT_EQ(input.Tick, step.tick + 8);
    }
}

TEST_F(BobotTactics, GetCloserWalksInThirtyOneTicksThenWaits) {
    const float lightFull = bot.Distances().LightFull;
    // The test distance must lie under this bound for the loop to expect plain walking and no
    // dash.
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
        // Each tick starts from an empty input, so any forward axis comes from getCloser itself.
        // The bot carries the walk and the pause from tick to tick.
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
    // The first hundred entries are the unbroken opening walk, checked above. From there,
    // consecutive ticks are joined into runs, and a gap opens a new one.
    for (std::size_t i = 100; i < walked.size(); ++i) {
        if (runs.empty() || walked[i] != runs.back().second + 1) {
            runs.push_back({walked[i], walked[i]});
        } else {
            runs.back().second = walked[i];
        }
    }
    ASSERT_GE(runs.size(), 3u);
    // The last run is left out because the loop ends at tick 399 and may cut it short.
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        // Both ends belong to the run, so a difference of 30 is 31 ticks of walking.
        EXPECT_EQ(runs[i].second - runs[i].first, 30);
        // Counted from the last walked tick to the next one, so a pause of 30 has 29 ticks without
        // walking in between.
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
    // Keeps first - 8 in the table from going negative, which would put the attack before its own
    // start.
    ASSERT_GE(first, 8);
    // The bot's inputs are stamped 8 ticks ahead, so a guard is of use only while at least 8 ticks
    // remain before the first active one. At first - 8 it is just in time, and at first - 7 it
    // would come one tick late. The rival must also be near: 2.0 still guards, 2.1 does not.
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
        // Moves the attack's own clock instead of simulating, so the fighters stay exactly where
        // they were placed.
        rival.CurrentState->currentTick = rival.CurrentState->startTick + c.elapsed;
        // Starts with an attack and a step forward, so a guard has to take the attack out and not
        // just add Hold.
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
    // The landed hit is written by hand. The first call has to see it, since the bot then
    // remembers the follow-up for as long as this state lasts.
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
        // Gives each pass a single reason to stop: Attack3 lands but ends its chain, while Attack1
        // could go on but was blocked.
        me.lastHit.Blocked = action == PlayerAction::Attack1;
        EXPECT_FALSE(bot.combo(input));
    }
}

TEST_F(BobotTactics, ThrowPunchDropsTheGuardItWouldStrikeFrom) {
    // The tactics guard by default; a fighter in its block starts no attack, so a punch thrown with
    // the guard still held would never come against a rival that does not attack.
    const WeaponDistances& reach = bot.Distances();
    // The light punch comes first wherever it reaches, and the heavy one fills the range beyond.
    // The expectations of the second case are computed from the weapon's distances, so it holds
    // whichever of the two reaches further.
    const struct {
        float distance;
        bool acted;
        bool light;
        bool heavy;
    } cases[] = {
        {reach.LightFirst - 0.1f, true, true, false},
        {reach.HeavyFirst - 0.05f, true, reach.HeavyFirst - 0.05f <= reach.LightFirst,
         reach.HeavyFirst - 0.05f > reach.LightFirst},
        // Out of reach: the guard stays.
        {reach.HeavyFirst + 0.3f, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // The rival stands in front of me with its back turned, so the punch always comes.
        BotWorld::Place(world.P1(), 0.0f, 0.0f, 0.0f, 1.0f);
        BotWorld::Place(world.P2(), 0.0f, c.distance, 0.0f, 1.0f);
        GameInput input = Testing::Pressed(false, false, false, true, PlayerAction::None, {});
        EXPECT_EQ(bot.throwPunch(input, Record()), c.acted);
        EXPECT_EQ(input.Hold, !c.acted);
        EXPECT_EQ(input.AttackLeft, c.light);
        EXPECT_EQ(input.AttackRight, c.heavy);
    }
}

TEST_F(BobotTactics, PreventStupidStuffDropsAttacksOutOfReach) {
    const WeaponDistances& reach = bot.Distances();
    // Each case loses at least one button, so the tactic returns true in all of them. Melee
    // buttons go when the rival is beyond their own reach. The ranged one is dropped up close, and
    // also at 3.5 ahead with 1 sideways, where the rival stands about 16 degrees off my facing.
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

TEST_F(BobotTactics, ARocketIsDodgedAwayFromItsLineAndForcesADashOnlyPassingOnTheRight) {
    // The rocket flies south at me from 3 ahead; its lateral offset is my signed distance to the
    // right of its flight line, so a rocket passing on my left gives a negative one.
    const struct {
        const char* name;
        float myX;
        float offset;
        std::optional<PlayerAction> dodge;
        bool forcedDash;
    } cases[] = {
        {"0.5 on my left", 0.0f, -0.5f, PlayerAction::DashRight, false},
        {"0.5 on my right", 0.0f, 0.5f, PlayerAction::DashLeft, false},
        {"straight at me by the east wall", 3.0f, 0.02f, PlayerAction::DashLeft, false},
        {"straight at me by the west wall", -3.0f, 0.02f, PlayerAction::DashRight, false},
        {"well clear on my left", 0.0f, -3.0f, std::nullopt, false},
        {"well clear on my right", 0.0f, 3.0f, std::nullopt, true},
    };
    std::vector<std::string> logged;
    // The sink writes into a local list, which is cleared for each case so that the log shows that
    // case's lines only.
    Log::SetSink([&logged](LogLevel, std::string_view line) { logged.emplace_back(line); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        At(500);
        Stand(c.myX);
        // Flying at me, the rocket's right is my left: a line `offset` to my right leaves me
        // `offset` to its right.
        Fire(EmissionType::Rocket, {c.myX + c.offset, 1.0f, 3.0f}, {0.0f, 0.0f, -10.0f}, 500);
        const StateRecord record = Record();
        ASSERT_EQ(record.ClosestProjectileType, EmissionType::Rocket);
        const Bobot::RocketInfo rocket = bot.rocketInfo();
        ASSERT_TRUE(rocket.Valid);
        EXPECT_NEAR(rocket.ParallelDistanceToPlayer, c.offset, 1e-5f);

        GameInput input = Testing::Pressed(false, false, false, true, PlayerAction::None, {});
        EXPECT_EQ(bot.avoidRocket(*world.World, input), c.dodge.has_value());
        EXPECT_EQ(input.MoveAction, c.dodge.value_or(PlayerAction::None));
        EXPECT_TRUE(input.Hold);  // the dodge writes the move only

        GameInput walk;
        EXPECT_EQ(bot.getCloser(*world.World, walk, record), c.forcedDash);
        EXPECT_EQ(walk.MoveAction, c.forcedDash ? PlayerAction::DashForward : PlayerAction::None);
        // Compares the whole log, so the line must appear exactly once with a forced dash, and
        // nothing may be logged otherwise, by avoidRocket either.
        EXPECT_EQ(logged == std::vector<std::string>{"forced forward dash"}, c.forcedDash);
    }
    // The sink refers to the local list, so it has to be removed before that list goes out of
    // scope.
    Log::Reset();
}

TEST_F(BobotTactics, AGrenadeIsDodgedEarlyAndGuardedAgainstOnTheFloor) {
    // Dropped from 1.5 at tick 1000 with no speed: it lands where it was dropped and blasts later.
    const float explode = ProjectileFacts::GrenadeExplodeTick(0.0f, 1.5f) + 1000.0f;
    // The cast rounds down to the last whole tick that still allows a dodge, and the ceiling below
    // rounds up to the first that calls for a guard. A blast at 1100.4 would give 1075 and 1091,
    // with neither tactic acting in between.
    const auto lastDodge = static_cast<std::int32_t>(explode - 2.0f - 8.0f - 15.0f);
    const auto firstGuard = static_cast<std::int32_t>(std::ceil(explode - 2.0f - 8.0f));
    ASSERT_LT(lastDodge, firstGuard);
    const struct {
        const char* name;
        std::int32_t tick;
        float x;
        std::optional<PlayerAction> dodge;
        bool guard;
    } cases[] = {
        {"just thrown, on my right", 1000, 1.0f, PlayerAction::DashLeft, false},
        {"just thrown, on my left", 1000, -1.0f, PlayerAction::DashRight, false},
        {"last tick to dodge", lastDodge, 1.0f, PlayerAction::DashLeft, false},
        {"too late to dodge, not yet blasting", lastDodge + 1, 1.0f, std::nullopt, false},
        {"about to blast beside me", firstGuard, 1.0f, std::nullopt, true},
        {"about to blast, far off", firstGuard, 2.6f, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        At(c.tick);
        Stand();
        // Without speed the grenade falls straight down, so its floor position keeps x and has
        // height 0.
        Fire(EmissionType::Grenade, {c.x, 1.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1000);
        const StateRecord record = Record();
        ASSERT_EQ(record.ClosestProjectileType, EmissionType::Grenade);
        const Bobot::GrenadeInfo grenade = bot.grenadeInfo();
        EXPECT_FLOAT_EQ(grenade.ExplodeTick, explode);
        EXPECT_EQ(grenade.FloorPosition, btVector3(c.x, 0.0f, 0.0f));

        GameInput input = Testing::Pressed(true, false, false, false, PlayerAction::None, {0.0f, 1.0f});
        EXPECT_EQ(bot.avoidGrenade(*world.World, input), c.dodge.has_value());
        EXPECT_EQ(input.MoveAction, c.dodge.value_or(PlayerAction::None));
        // Unlike the rocket's dodge, which leaves Hold alone, this one also clears the attack.
        EXPECT_EQ(input.AttackLeft, !c.dodge);

        // A second input keeps the shield check independent of what the dodge has just written.
        GameInput shield = Testing::Pressed(true, false, false, false, PlayerAction::None, {});
        EXPECT_EQ(bot.tryPerfectShield(*world.World, shield, record), c.guard);
        EXPECT_EQ(shield.Hold, c.guard);
    }
}

TEST_F(BobotTactics, PerfectShieldRaisesTheGuardAgainstARocketAboutToHit) {
    // The second and third cases each change one thing from the first: the direction of flight,
    // then the distance. A guard needs both a rocket that is close and one that is coming at me.
    const struct {
        const char* name;
        btVector3 from;
        btVector3 speed;
        bool guard;
    } cases[] = {
        {"1.5 ahead, flying at me", {0.0f, 1.0f, 1.5f}, {0.0f, 0.0f, -10.0f}, true},
        {"1.5 ahead, flying past sideways", {0.0f, 1.0f, 1.5f}, {10.0f, 0.0f, 0.0f}, false},
        {"2.5 ahead, flying at me", {0.0f, 1.0f, 2.5f}, {0.0f, 0.0f, -10.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        At(800);
        Stand();
        Fire(EmissionType::Rocket, c.from, c.speed, 800);
        GameInput input = Testing::Pressed(false, true, false, false, PlayerAction::None, {});
        EXPECT_EQ(bot.tryPerfectShield(*world.World, input, Record()), c.guard);
        EXPECT_EQ(input.Hold, c.guard);
        EXPECT_EQ(input.AttackRight, !c.guard);
    }
}

TEST_F(BobotTactics, GrenadesAreThrownRarelyAndNeverOverALiveOneNearby) {
    At(900);
    // Face to face, out of reach.
    BotWorld::Place(world.P1(), 0.0f, 0.0f, 0.0f, 1.0f);
    BotWorld::Place(world.P2(), 0.0f, 3.0f, 0.0f, -1.0f);
    // The clock stands still and nothing moves, so the tries differ only in their random draws.
    // The return value stays false even on a throw, which leaves the ranged button as the only
    // sign of one.
    const auto throws = [&] {
        int fired = 0;
        for (int i = 0; i < 5000; ++i) {
            GameInput input;
            EXPECT_FALSE(bot.throwGrenades(*world.World, input, Record()));
            fired += input.AttackRanged ? 1 : 0;
        }
        return fired;
    };
    const int free = throws();
    EXPECT_GT(free, 0);
    // 5000 tries at 9 in 1000 give about 45 throws, well away from both 0 and 100.
    EXPECT_LT(free, 100);  // 9 in 1000 expected
    // This grenade lies 1 from me and stops every throw.
    Fire(EmissionType::Grenade, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 880);
    EXPECT_EQ(throws(), 0);
    // The new grenade lies behind me, 2.8 from me and 5.8 from the rival, and throws come again.
    // The check relies on Fire leaving only this one live, since the earlier grenade would still
    // forbid them.
    Fire(EmissionType::Grenade, {0.0f, 0.0f, -2.8f}, {0.0f, 0.0f, 0.0f}, 880);
    EXPECT_GT(throws(), 0);
}

}  // namespace
}  // namespace Velmor::Ai
