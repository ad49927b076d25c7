/*
 * Tests one fighter's rules on real Game objects: how input becomes triggers, which state gets
 * selected, what a hit costs, and how bodies collide, move and turn. Most tests build a fresh
 * game, place both fighters at the identity rotation and then run just one part: Step for a single
 * fighter's tick, or Collide for the contacts. A hit travels in two stages, and the tests enter at
 * either one: collisions fill lastHitTaken on the defender, and the defender's next tick applies
 * it as damage, stun, combo and freeze. Where the order of the two fighters matters, the tests use
 * Game::Tick, which runs Player1 first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "records/DefensiveItemData.h"
#include "simulation/fighter/InputHolder.h"
#include "simulation/fighter/Player.h"
#include "simulation/states/AttackState.h"
#include "simulation/states/BlockState.h"
#include "simulation/states/DashState.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/KnockDownDeadState.h"
#include "simulation/states/State.h"
#include "simulation/world/Arena.h"
#include "simulation/world/Game.h"
#include "tests/simulation/moves/MovesFixture.h"
#include "tests/simulation/world/BattleFixture.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

constexpr float Tolerance = 1e-4f;

// A present input with the stick centred and no buttons, so the dash is the only thing asked for.
GameInput Dash(PlayerAction action) {
    GameInput input = Idle();
    input.MoveAction = action;
    return input;
}

// Starts an attack on the attacker with every hit volume active and placed at `target`
// (in the attacker's frame, which is the world frame at the identity rotation).
void ArmAllVolumes(Player& attacker, const btVector3& target) {
    // StartState takes only the state object, so the action has to be handed over beforehand.
    attacker.attackState->PreInitialize(PlayerAction::Attack1);
    attacker.StartState(*attacker.attackState);
    // Switched on by hand, so a test need not run the attack's timeline up to its active ticks.
    attacker.ActiveHitboxes.fill(true);
    FighterBody& body = *attacker.Body();
    body.LeftWeapon.Transform.Position = target;
    body.RightWeapon.Transform.Position = target;
    body.Hitbox1Collider.Transform.Position = target;
    body.Hitbox2Collider.Transform.Position = target;
}

}  // namespace

// A restore finds a state object by its name: each name a fighter plays has one object of that
// name, and a name it does not play has none.
TEST(FighterStates, EveryStateNameHasItsOneObject) {
    const auto battle = Testing::ShippedBattle();
    Game game(*battle);
    // Two names that share an object would each pass the checks for null, so the set catches them:
    // inserting the same pointer again returns false.
    std::set<const State*> objects;
    for (std::size_t i = 0; i < EnumCount<PlayerStateName>(); ++i) {
        const auto name = static_cast<PlayerStateName>(i);
        SCOPED_TRACE(EnumName(name));
        const State* state = game.Player1->StateNamed(name);
        // The one name without an object. The snapshot validator refuses it as an unknown state
        // for the same reason.
        if (name == PlayerStateName::OutOfStamina) {
            EXPECT_EQ(state, nullptr);
            continue;
        }
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->Name, name);
        EXPECT_TRUE(objects.insert(state).second);
    }
    // A number beyond the names must give null as well, rather than index past the states.
    EXPECT_EQ(game.Player1->StateNamed(static_cast<PlayerStateName>(200)), nullptr);
}

// Shows what a tick records, without letting it act. A trigger expires 13 ticks after its input,
// so tick 10 gives 23. A forward dash becomes a grab only if the rival is both near and ahead:
// 1.15 is near enough and 1.25 is not, while (0.8, 0, 0.8) is only about 1.13 away but 45 degrees
// to the side.
TEST(FighterInput, DashInputBecomesGrabOrDashTrigger) {
    struct Case {
        const char* name;
        btVector3 rival;
        GameInput input;
        std::vector<Trigger> expected;
    };
    GameInput all = Dash(PlayerAction::DashForward);
    all.AttackLeft = all.AttackRight = all.AttackRanged = true;
    GameInput absent = all;
    // The same buttons and dash as in the full input, so the missing Present flag alone accounts
    // for the empty list.
    absent.Present = false;
    const std::vector<Case> cases = {
        {"forward in the grab zone",
         {0, 0, 1.15f},
         Dash(PlayerAction::DashForward),
         {{TriggerType::Grab, 23, PlayerAction::None}}},
        {"backward in the grab zone",
         {0, 0, 1.15f},
         Dash(PlayerAction::DashBackward),
         {{TriggerType::Dash, 23, PlayerAction::DashBackward}}},
        {"forward too far",
         {0, 0, 1.25f},
         Dash(PlayerAction::DashForward),
         {{TriggerType::Dash, 23, PlayerAction::DashForward}}},
        {"forward, rival 45 degrees off",
         {0.8f, 0, 0.8f},
         Dash(PlayerAction::DashForward),
         {{TriggerType::Dash, 23, PlayerAction::DashForward}}},
        {"everything at once ranks newest first",
         {0, 0, 3.0f},
         all,
         {{TriggerType::AttackRanged, 23, PlayerAction::None},
          {TriggerType::Dash, 23, PlayerAction::DashForward},
          {TriggerType::AttackRight, 23, PlayerAction::None},
          {TriggerType::AttackLeft, 23, PlayerAction::None}}},
        {"absent input records nothing", {0, 0, 3.0f}, absent, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case, as triggers left from the one before would appear in the list.
        auto game = NewGame();
        Place(*game, {0, 0, 0}, c.rival);
        // Frozen, so the triggers stay pending instead of starting states.
        game->Player1->FreezeFrameLeft = 5;
        Step(*game->Player1, 10, c.input);
        EXPECT_EQ(game->Player1->Triggers(), c.expected);
    }
}

// The attack of tick 10 would expire at 23 and the dash of tick 11 at 24. The attack of tick 12
// removes the first one, expires at 25 and goes to the front, so two triggers remain, newest
// first.
TEST(FighterInput, TriggerOfTheSameTypeReplacesTheOlderOne) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    // Longer than the three ticks below, so no trigger is used up by starting a state.
    p1.FreezeFrameLeft = 20;
    GameInput attack = Idle();
    attack.AttackLeft = true;
    Step(p1, 10, attack);
    Step(p1, 11, Dash(PlayerAction::DashLeft));
    Step(p1, 12, attack);
    const std::vector<Trigger> expected = {{TriggerType::AttackLeft, 25, PlayerAction::None},
                                           {TriggerType::Dash, 24, PlayerAction::DashLeft}};
    EXPECT_EQ(p1.Triggers(), expected);
}

// Each case offers several reasons to change state and expects the strongest to win. The order
// shown is: no health, then a hit taken, then the newest trigger, then the stick, then the guard.
// A defeated rival overrides triggers too, with victory once its fall has finished and idling
// until then.
TEST(FighterSelection, FirstApplyingRuleDecides) {
    struct Case {
        const char* name;
        std::function<void(Game&)> setup;
        GameInput input;
        PlayerStateName expected;
    };
    // Returns a setup that plants a hit as the collisions would have left it. The fighter's next
    // tick finds and applies it.
    const auto hitTaken = [](bool blocked) {
        return [blocked](Game& g) {
            Hit hit;
            hit.Valid = true;
            hit.PlayerAction = PlayerAction::Attack1;
            hit.Damage = 5.0f;
            hit.Blocked = blocked;
            g.Player1->lastHitTaken = hit;
        };
    };
    const auto none = [](Game&) {};
    GameInput attackAndStick = Stick(1.0f, 0.0f);
    attackAndStick.AttackLeft = true;
    GameInput attackThenDash = Dash(PlayerAction::DashLeft);
    attackThenDash.AttackLeft = true;
    GameInput stickAndHold = Stick(0.0f, 1.0f);
    stickAndHold.Hold = true;
    GameInput hold = Idle();
    hold.Hold = true;
    const std::vector<Case> cases = {
        {"no input stays idle", none, Idle(), PlayerStateName::Idle},
        {"stick walks", none, Stick(0.0f, 1.0f), PlayerStateName::Walk},
        {"guard alone starts the guard", none, hold, PlayerStateName::BlockStart},
        {"stick wins over guard", none, stickAndHold, PlayerStateName::Walk},
        {"trigger wins over stick", none, attackAndStick, PlayerStateName::Attack},
        {"newest trigger first: dash before attack", none, attackThenDash, PlayerStateName::Dash},
        {"forward dash in the grab zone grabs",
         [](Game& g) {
             // Runs after the common placement and replaces it: 1.15 apart instead of 4, which is
             // inside the grab zone.
             Place(g, {0, 0, 0}, {0, 0, 1.15f});
         },
         Dash(PlayerAction::DashForward), PlayerStateName::GrabStart},
        {"hit taken wins over triggers", hitTaken(false), attackThenDash, PlayerStateName::HitStun},
        {"blocked hit stuns the guard", hitTaken(true), attackThenDash, PlayerStateName::BlockStun},
        {"no health wins over a hit",
         [&](Game& g) {
             // The hit is planted as well, so the case shows zero health beating a pending hit and
             // not merely zero health alone.
             hitTaken(false)(g);
             g.Player1->Health = 0.0f;
         },
         attackThenDash, PlayerStateName::KnockDownDead},
        {"rival down and finished: victory",
         [](Game& g) {
             Player& rival = *g.Player2;
             rival.Health = 0.0f;
             rival.StartState(*rival.knockDownDeadState);
             // Set by hand in place of running the whole fall. The next case leaves it out and
             // gets Idle instead of Victory.
             rival.CurrentState->Finished = true;
         },
         attackThenDash, PlayerStateName::Victory},
        {"rival down, still falling: no attack",
         [](Game& g) {
             Player& rival = *g.Player2;
             rival.Health = 0.0f;
             rival.StartState(*rival.knockDownDeadState);
         },
         attackThenDash, PlayerStateName::Idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = NewGame();
        // Four units apart, well outside the grab zone, so a dash stays a dash unless a setup
        // moves the fighters.
        Place(*game, {0, 0, -2}, {0, 0, 2});
        c.setup(*game);
        Step(*game->Player1, 10, c.input);
        // Compares the names as text, so a failure prints the states and not their numbers.
        EXPECT_EQ(EnumName(game->Player1->CurrentState->Name), EnumName(c.expected));
    }
}

// Plants the hit directly, past the reduction by defence, and loses exactly 5. The damage in
// lastHitTaken is therefore final, and applying it does not reduce it again.
TEST(FighterSelection, AppliedHitCostsHealthAndFreezesBoth) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Hit hit;
    hit.Valid = true;
    hit.PlayerAction = PlayerAction::Attack1;
    hit.Damage = 5.0f;
    p1.lastHitTaken = hit;
    Step(p1, 10, Idle());
    EXPECT_FLOAT_EQ(p1.Health, p1.TotalHealth - 5.0f);
    EXPECT_EQ(p1.CurrentCombo, 1);
    // Marks the hit as dealt with. The record itself stays readable after the tick.
    EXPECT_TRUE(p1.lastHitTaken.Checked);
    EXPECT_EQ(p1.FreezeFrameLeft, Player::FrameFreezeDuration);
    // Only Player1 was stepped, so the fighter that takes the hit sets the freeze of its rival
    // too.
    EXPECT_EQ(game->Player2->FreezeFrameLeft, Player::FrameFreezeDuration);
}

namespace {

// What the rival's attack did to Player1 in this tick's collisions.
void HitBy(Game& game, PlayerAction action, float damage = 5.0f) {
    Hit hit;
    hit.Valid = true;
    hit.PlayerAction = action;
    hit.Damage = damage;
    game.Player1->lastHitTaken = hit;
}

}  // namespace

// The rows run in sequence on one fighter, from tick 10 to 14, and the combo goes 1, 2, 2, 3, 3.
// The rows without a hit leave the old record in place, so they also show that a hit already dealt
// with is not counted twice.
TEST(FighterSelection, ComboCountsHitsWhileStunnedOrDownAndDropsAfter) {
    // Chain's Attack3 knocks down, its Attack1 and Attack2 stun.
    struct Row {
        PlayerAction hitBy;  // None: no hit this tick
        PlayerStateName state;
        std::int32_t combo;
    };
    const Row rows[] = {
        {PlayerAction::Attack1, PlayerStateName::HitStun, 1},
        {PlayerAction::Attack2, PlayerStateName::HitStun, 2},
        {PlayerAction::None, PlayerStateName::HitStun, 2},
        {PlayerAction::Attack3, PlayerStateName::KnockDown, 3},
        {PlayerAction::None, PlayerStateName::KnockDown, 3},
    };
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Place(*game, {0, 0, -1}, {0, 0, 1});
    std::int32_t tick = 10;
    for (const Row& r : rows) {
        SCOPED_TRACE(tick);
        if (r.hitBy != PlayerAction::None) {
            HitBy(*game, r.hitBy);
        }
        Step(p1, tick++, Idle());
        // Past the freeze, so that every tick selects.
        p1.FreezeFrameLeft = game->Player2->FreezeFrameLeft = 0;
        EXPECT_EQ(EnumName(p1.CurrentState->Name), EnumName(r.state));
        EXPECT_EQ(p1.CurrentCombo, r.combo);
    }
    // Getting up ends the combo.
    while (p1.CurrentState == p1.knockDownState.get() && tick < 300) {
        Step(p1, tick++, Idle());
    }
    EXPECT_EQ(p1.CurrentState->Name, PlayerStateName::WakeUp);
    EXPECT_EQ(p1.CurrentCombo, 0);
}

// Turning damage off protects the health only; stun, knock-down, combo and freeze work as usual.
// The third case would take all the health otherwise, and must still end in a plain stun and not
// in defeat.
TEST(FighterSelection, WithoutDamageAHitStillStunsAndFreezes) {
    struct Case {
        const char* name;
        PlayerAction hitBy;
        float damage;
        PlayerStateName state;
    };
    const Case cases[] = {
        {"a stunning hit", PlayerAction::Attack1, 5.0f, PlayerStateName::HitStun},
        {"a knock-down", PlayerAction::Attack3, 5.0f, PlayerStateName::KnockDown},
        {"more than the whole health", PlayerAction::Attack1, 5000.0f, PlayerStateName::HitStun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = NewGame();
        Player& p1 = *game->Player1;
        Place(*game, {0, 0, -1}, {0, 0, 1});
        p1.CanTakeDamage = false;
        HitBy(*game, c.hitBy, c.damage);
        Step(p1, 10, Idle());
        EXPECT_EQ(EnumName(p1.CurrentState->Name), EnumName(c.state));
        // An exact comparison is right here, since nothing may be subtracted at all.
        EXPECT_EQ(p1.Health, p1.TotalHealth);
        EXPECT_EQ(p1.CurrentCombo, 1);
        EXPECT_EQ(p1.FreezeFrameLeft, Player::FrameFreezeDuration);
        EXPECT_EQ(game->Player2->FreezeFrameLeft, Player::FrameFreezeDuration);
    }
}

// After time runs out, a fighter that selects a state loses if its health is not above the
// rival's. In a tie of 450 to 450 the first to select drops to 0, and the other then sees itself
// ahead and keeps its 450. Player1 normally runs first and so loses a tie.
TEST(FighterSelection, TimeOutTakesTheHealthOfTheWeakerAndATieFromWhoSelectsFirst) {
    struct Case {
        const char* name;
        float health1, health2;
        bool player1Frozen;
        bool player1Loses;
    };
    const Case cases[] = {
        {"Player1 ahead", 500.0f, 400.0f, false, false},
        {"Player2 ahead", 400.0f, 500.0f, false, true},
        {"a tie: Player1 selects first", 450.0f, 450.0f, false, true},
        {"a tie with Player1 frozen: Player2 selects first", 450.0f, 450.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The argument 1 gives a battle short enough to have ended after the 60 ticks below.
        Game game(*ShippedBattle(1));
        Place(game, {0, 0, -2}, {0, 0, 2});
        for (std::int32_t tick = 1; tick <= 60; ++tick) {
            game.Tick(FrameAt(tick, Idle(), Idle()));
        }
        ASSERT_TRUE(game.Ended());
        // Set only after the end, so the values are exactly those that tick 61 compares.
        game.Player1->Health = c.health1;
        game.Player2->Health = c.health2;
        // A frozen fighter does not select a state, which leaves the first selection on tick 61 to
        // Player2.
        game.Player1->FreezeFrameLeft = c.player1Frozen ? 5 : 0;
        game.Tick(FrameAt(61, Idle(), Idle()));
        const Player& loser = c.player1Loses ? *game.Player1 : *game.Player2;
        const Player& winner = c.player1Loses ? *game.Player2 : *game.Player1;
        EXPECT_EQ(loser.Health, 0.0f);
        EXPECT_EQ(loser.CurrentState->Name, PlayerStateName::KnockDownDead);
        EXPECT_EQ(winner.Health, c.player1Loses ? c.health2 : c.health1);
    }
}

// A hit freezes both fighters for 14 ticks from the moment each next looks, and Player1 always
// looks first: when Player1 is hit, Player2 is frozen in the same tick; when Player2 is hit,
// Player1 has already run that tick.
TEST(FighterSelection, FreezeStartsAtEachFightersNextTick) {
    struct Case {
        const char* name;
        bool player1Hit;
        std::int32_t firstFrozen1, firstFrozen2;
    };
    // The collisions of tick 30 come before both fighters' ticks. If Player1 is hit, its own
    // OnTick at 30 still sees no freeze; it then applies the hit, and Player2, running next, is
    // already frozen at 30. If Player2 is hit, it applies the hit after both have raised OnTick,
    // so both first see the freeze at 31.
    const Case cases[] = {{"Player1 hit", true, 31, 30}, {"Player2 hit", false, 31, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = NewGame();
        Player& p1 = *game->Player1;
        Player& p2 = *game->Player2;
        for (std::int32_t tick = 1; tick < 30; ++tick) {
            // Default inputs are not present, so neither fighter acts before the hit.
            game->Tick(FrameAt(tick, GameInput{}, GameInput{}));
        }
        Place(*game, {0, 0, 0}, {0, 0, 1.5f});
        // The attacker's volumes over the other's body, for the collisions at the start of tick 30.
        if (c.player1Hit) {
            // The target is relative to the attacker: Player2 stands at z = 1.5, and -1.5 from
            // there is Player1's place at 0. This holds only because Place has just reset both
            // rotations.
            ArmAllVolumes(p2, {0, 0, -1.5f});
        } else {
            ArmAllVolumes(p1, {0, 0, 1.5f});
        }
        std::vector<std::int32_t> frozen1, frozen2;
        // Each fighter's tick raises OnTick before it looks at its freeze.
        p1.OnTick.Add([&](InputHolder&) {
            if (p1.FreezeFrameLeft != 0) {
                frozen1.push_back(p1.Time.CurrentTick);
            }
        });
        p2.OnTick.Add([&](InputHolder&) {
            if (p2.FreezeFrameLeft != 0) {
                frozen2.push_back(p2.Time.CurrentTick);
            }
        });
        for (std::int32_t tick = 30; tick < 60; ++tick) {
            game->Tick(FrameAt(tick, GameInput{}, GameInput{}));
        }
        // Confirms that the intended fighter took the hit, since freeze ticks alone would not
        // tell.
        ASSERT_TRUE((c.player1Hit ? p1 : p2).lastHitTaken.Checked);
        // The expected ticks in a row, for example 31 to 44 for a start at 31. Comparing whole
        // lists also rules out gaps and a second freeze up to tick 59.
        const auto run = [](std::int32_t first) {
            std::vector<std::int32_t> ticks;
            for (std::int32_t t = first; t < first + Player::FrameFreezeDuration; ++t) {
                ticks.push_back(t);
            }
            return ticks;
        };
        EXPECT_EQ(frozen1, run(c.firstFrozen1));
        EXPECT_EQ(frozen2, run(c.firstFrozen2));
    }
}

// With a defence of 20 on the pilot and 0 on the other three parts, a hit of 20 is reduced to 10.
// A guarding defender takes a tenth of that, 1, and the hit is marked as blocked.
TEST(FighterDamage, DefenceAndGuardReduceTheHit) {
    struct Case {
        const char* name;
        bool guarding;
        float expected;
        bool blocked;
    } cases[] = {{"open", false, 10.0f, false}, {"guarding", true, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto battle = ShippedBattle();
        UserData& defender = *battle->UserData2;
        // Changed before the Game is built from the battle, so the fighters start with these
        // values.
        defender.EquippedPilotData->Defense = 20.0f;
        defender.EquippedArmorData->Defense = 0.0f;
        defender.EquippedLegData->Defense = 0.0f;
        defender.EquippedShieldData->Defense = 0.0f;
        Game game(*battle);
        if (c.guarding) {
            game.Player2->StartState(*game.Player2->blockState);
        }
        Hit hit;
        hit.Valid = true;
        hit.PlayerAction = PlayerAction::Attack1;
        hit.Damage = 20.0f;
        // Called on the attacker. It fills the rival's lastHitTaken and the attacker's own
        // lastHit, both with the reduced damage.
        ASSERT_TRUE(game.Player1->Hit(hit));
        EXPECT_FLOAT_EQ(game.Player2->lastHitTaken.Damage, c.expected);
        EXPECT_EQ(game.Player2->lastHitTaken.Blocked, c.blocked);
        EXPECT_FLOAT_EQ(game.Player1->lastHit.Damage, c.expected);
    }
}

// The placement is the one that produces a hit in AnAttackHitsOnceWhateverTouches, so zero health
// must be what prevents it. Neither fighter enters a knock-down state here; the health alone
// decides.
TEST(FighterDamage, NoHitWhenEitherFighterIsDown) {
    for (const bool attackerDown : {false, true}) {
        SCOPED_TRACE(attackerDown);
        auto game = NewGame();
        Place(*game, {0, 0, 0}, {0, 0, 1.5f});
        ArmAllVolumes(*game->Player1, {0, 0, 1.5f});
        (attackerDown ? game->Player1 : game->Player2)->Health = 0.0f;
        Collide(*game);
        EXPECT_FALSE(game->Player1->lastHit.Valid);
        EXPECT_FALSE(game->Player2->lastHitTaken.Valid);
        // The attack is not used up by a contact that did not count.
        EXPECT_FALSE(game->Player1->AlreadyHit);
    }
}

TEST(FighterCollision, OverlappingBodiesArePushedApartHalfEach) {
    auto game = NewGame();
    const float radius = game->Player1->BodyRadius();
    // The centres are put 0.2 apart, so bodies with a radius of 0.1 or less would not overlap and
    // the test would prove nothing.
    ASSERT_GT(radius, 0.1f);
    Place(*game, {-0.1f, 0.3f, 1.0f}, {0.1f, 0.3f, 1.0f});
    Collide(*game);
    // The overlap is two radii less the distance of 0.2, and each fighter takes half. With a
    // radius of 0.5 that is 0.4 each, which moves them from -0.1 and 0.1 to -0.5 and 0.5, just
    // touching.
    const float move = (2.0f * radius - 0.2f) * 0.5f;
    EXPECT_NEAR(game->Player1->Position.x(), -0.1f - move, Tolerance);
    EXPECT_NEAR(game->Player2->Position.x(), 0.1f + move, Tolerance);
    EXPECT_NEAR(game->Player1->Position.z(), 1.0f, Tolerance);
    // Height goes back to the floor.
    EXPECT_EQ(game->Player1->Position.y(), game->Player1->floorY);
    EXPECT_EQ(game->Player2->Position.y(), game->Player2->floorY);
}

// With both centres in one point there is no direction to push along, and normalizing the zero
// vector would give NaN. The bodies must still end up apart, in whatever direction.
TEST(FighterCollision, CoincidentBodiesSeparateWithoutNaN) {
    auto game = NewGame();
    Place(*game, {0.5f, 0, 0.5f}, {0.5f, 0, 0.5f});
    Collide(*game);
    const btVector3 a = game->Player1->Position;
    const btVector3 b = game->Player2->Position;
    for (float v : {a.x(), a.z(), b.x(), b.z()}) {
        ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_GT((a - b).length(), 0.5f);
}

// A stunned fighter pushed back by the wall takes its rival along by the same vector, which keeps
// the distance between them. In any other case tested, here the idle one, the rival stays put.
TEST(FighterCollision, WallPushOutCarriesTheRivalOnlyFromAStun) {
    for (const bool stunned : {false, true}) {
        SCOPED_TRACE(stunned);
        auto game = NewGame();
        Player& p1 = *game->Player1;
        Player& p2 = *game->Player2;
        const float radius = p1.BodyRadius();
        // Towards the middle of wall 0, pressed 0.1 into its inner face.
        const btVector3 out = quatRotate(btQuaternion(btVector3(0, 1, 0), 0.2617994f), btVector3(0, 0, -1));
        const btVector3 start = out * (Game::ArenaRadius - radius + 0.1f);
        // Far from the wall and from Player1, so no contact of its own can move the rival.
        const btVector3 rivalStart(0.0f, 0.0f, 1.0f);
        Place(*game, start, rivalStart);
        if (stunned) {
            p1.StartState(*p1.hitStunState);
        }
        Collide(*game);
        const btVector3 moved = p1.Position - start;
        // Along the inward normal the fighter moves by just the 0.1 it was pressed in. The next
        // check takes that part away and expects nothing left, so there is no slide along the
        // wall.
        EXPECT_NEAR(moved.dot(-out), 0.1f, 1e-3f);
        EXPECT_NEAR((moved - (-out * moved.dot(-out))).length(), 0.0f, 1e-3f);
        const btVector3 rivalMoved = p2.Position - rivalStart;
        if (stunned) {
            EXPECT_NEAR((rivalMoved - moved).length(), 0.0f, Tolerance);
        } else {
            // Exact, since a rival that is not carried must not be moved even by a rounding error.
            EXPECT_TRUE(rivalMoved.isZero());
        }
    }
}

TEST(FighterHits, AnAttackHitsOnceWhateverTouches) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Player& p2 = *game->Player2;
    Place(*game, {0, 0, 0}, {0, 0, 1.5f});
    // Collide runs no fighter tick, so the clock is set by hand. The hit takes its tick from the
    // attacker, as the check for 30 below shows.
    p1.Time.CurrentTick = 30;
    ArmAllVolumes(p1, {0, 0, 1.5f});
    // Four volumes inside both hurt volumes of the rival.
    Collide(*game);
    ASSERT_TRUE(p2.lastHitTaken.Valid);
    EXPECT_TRUE(p1.AlreadyHit);
    EXPECT_TRUE(p1.lastHit.Valid);
    EXPECT_EQ(p2.lastHitTaken.Tick, 30);
    EXPECT_EQ(p2.lastHitTaken.PlayerAction, PlayerAction::Attack1);
    // The expected damage comes from the same content and formula as the game's, so a change to
    // the attack's numbers does not break the test.
    EXPECT_FLOAT_EQ(p2.lastHitTaken.Damage,
                    Player::DamageAfterDefense(p1.AttackDataFor(PlayerAction::Attack1).Damage, p2.Defense()));
    // Direction: from the defender towards the attacker, turned 45 degrees for a side attack.
    const btVector3 direction = p2.lastHitTaken.Direction;
    EXPECT_NEAR(direction.length(), 1.0f, Tolerance);
    // The cosine of 45 degrees is about 0.7071. The dot product checks the size of the turn but
    // not its side.
    const float expectedCos =
        p1.AttackDataFor(PlayerAction::Attack1).Direction == AttackDirection::Front ? 1.0f : 0.70710677f;
    EXPECT_NEAR(direction.dot(btVector3(0, 0, -1)), expectedCos, Tolerance);

    // Still touching on the next tick: the same attack does not hit again, and its volumes are
    // out of the space, so nothing is searched for them.
    Collide(*game);
    EXPECT_FALSE(p2.lastHitTaken.Valid);
    EXPECT_FALSE(p1.lastHit.Valid);
    for (TransformTree* volume : p1.Body()->HitVolumes()) {
        EXPECT_FALSE(game->Arena().AttackSpace().Contains(*volume->Collider())) << volume->Collider()->Tag;
    }

    // A new attack may hit again.
    ArmAllVolumes(p1, {0, 0, 1.5f});
    // Starting the attack state again has cleared the mark that the attack already hit. Without
    // that, one hit would disarm the fighter for good.
    Collide(*game);
    EXPECT_TRUE(p2.lastHitTaken.Valid);
}

// The volumes lie at the attacker's own centre and the rival is four units away, so the only
// bodies within reach are its own.
TEST(FighterHits, AFighterNeverHitsItself) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Place(*game, {0, 0, -2.0f}, {0, 0, 2.0f});
    // Every volume inside the fighter's own body and hurtbox spheres.
    ArmAllVolumes(p1, {0, 0, 0});
    Collide(*game);
    EXPECT_FALSE(p1.AlreadyHit);
    EXPECT_FALSE(game->Player2->lastHitTaken.Valid);
    for (TransformTree* volume : p1.Body()->HitVolumes()) {
        // Checked first, because volumes that had been switched off would have no pairs either and
        // the next line would pass for the wrong reason.
        ASSERT_TRUE(volume->Active());
        EXPECT_TRUE(volume->Collider()->Pairs().empty()) << volume->Collider()->Tag;
    }
}

TEST(FighterHits, InactiveVolumesLeaveTheSpace) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Place(*game, {0, 0, 0}, {0, 0, 1.5f});
    ArmAllVolumes(p1, {0, 0, 1.5f});
    // The volumes still lie inside the rival, so only this reset keeps them from hitting. Collide
    // then takes them out of the space.
    p1.ResetHitboxes();
    Collide(*game);
    EXPECT_FALSE(game->Player2->lastHitTaken.Valid);
    for (TransformTree* volume : p1.Body()->HitVolumes()) {
        EXPECT_FALSE(game->Arena().AttackSpace().Contains(*volume->Collider()));
    }
}

// A contact with an invincible rival uses up the attack and freezes both fighters, but leaves no
// hit for the rival to apply. The freeze is set during the collisions themselves, as no fighter
// has ticked yet when it is checked; an ordinary hit sets it in the defender's next tick.
TEST(FighterHits, HitOnInvincibleRivalFreezesBothAndCostsNothing) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Player& p2 = *game->Player2;
    Place(*game, {0, 0, 0}, {0, 0, 1.5f});
    // A window from 0 with a length of 1000 covers the dash from its first tick, so the test does
    // not depend on the dash's real timing.
    p2.DashInvincibilityStart = 0;
    p2.DashInvincibilityDuration = 1000;
    // Set before the dash starts, so its start and the contact both fall on tick 40.
    p2.Time.CurrentTick = 40;
    p2.dashState->PreInitialize(PlayerAction::DashBackward);
    p2.StartState(*p2.dashState);
    ASSERT_TRUE(p2.IsInvincible());
    p1.Time.CurrentTick = 40;
    ArmAllVolumes(p1, {0, 0, 1.5f});
    Collide(*game);

    EXPECT_TRUE(p1.AlreadyHit);
    EXPECT_TRUE(p1.lastHit.Invincible);
    // The defender keeps no record at all; only the attacker's lastHit tells of the contact.
    EXPECT_FALSE(p2.lastHitTaken.Valid);
    EXPECT_EQ(p1.FreezeFrameLeft, Player::FrameFreezeDuration);
    EXPECT_EQ(p2.FreezeFrameLeft, Player::FrameFreezeDuration);
    EXPECT_EQ(p2.lastInvincibleHitTick, 40);

    // Frozen for 14 ticks: the dash neither moves nor advances; the 15th tick goes on.
    const btVector3 frozenAt = p2.Position;
    const std::int32_t elapsed = p2.CurrentState->elapsedTick();
    // Ticks 41 to 54 are the 14 frozen ones.
    for (std::int32_t tick = 41; tick <= 54; ++tick) {
        Step(p2, tick, Idle());
        ASSERT_EQ(p2.CurrentState->elapsedTick(), elapsed) << tick;
    }
    EXPECT_EQ(p2.Position, frozenAt);
    EXPECT_EQ(p2.Health, p2.TotalHealth);
    EXPECT_EQ(p2.CurrentState->Name, PlayerStateName::Dash);
    Step(p2, 55, Idle());
    // By the clock 15 ticks have passed since 40, but the dash has advanced by one. Frozen ticks
    // do not count towards a state's elapsed time, so a freeze delays the dash without shortening
    // it.
    EXPECT_EQ(p2.CurrentState->elapsedTick(), elapsed + 1);
}

// A volume's scale has its height and depth exchanged on the way to the collider: (2, 3, 4)
// becomes extents of (2, 4, 3). The position is not exchanged: (0, 1, 0) is added to the fighter's
// (1, 0, 0) and gives (1, 1, 0).
TEST(FighterHits, HitVolumeScaleCrossesYAndZ) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Place(*game, {1.0f, 0, 0}, {0, 0, 3.0f});
    p1.ActiveHitboxes.fill(true);
    FighterBody& body = *p1.Body();
    body.Hitbox1Collider.Transform.Scale = btVector3(2.0f, 3.0f, 4.0f);
    body.Hitbox1Collider.Transform.Position = btVector3(0.0f, 1.0f, 0.0f);
    p1.UpdateColliders();
    // The cast is unchecked, so this volume's collider has to remain a box.
    const auto& box = static_cast<const Physics::BoxEntity&>(*body.Hitbox1Collider.Collider());
    EXPECT_NEAR((box.Extents() - btVector3(2.0f, 4.0f, 3.0f)).length(), 0.0f, Tolerance);
    EXPECT_NEAR((box.Position() - btVector3(1.0f, 1.0f, 0.0f)).length(), 0.0f, Tolerance);
}

// The side speed is 1.1666666 * distance - 0.8, held between 0.6 and 2. At 1.5 it is 0.95; at 4
// the formula gives about 3.87 and is capped at 2; at 1.15 it gives about 0.54 and is raised to
// 0.6. The expected values multiply the speed by the length of a tick in seconds.
TEST(FighterMovement, WalkSpeedsFollowStickAndDistance) {
    struct Case {
        const char* name;
        float stickX, stickY;
        float distance;  // to the rival, straight ahead
        float forward;   // expected step towards the rival per tick
        float arc;       // expected sideways arc per tick
    };
    const float tick = Gameplay::GameTime::TimePerTickInSeconds;
    const Case cases[] = {
        {"forward", 0, 1, 4.0f, Player::WalkSpeed * tick, 0},
        {"backward", 0, -1, 4.0f, -Player::WalkBackSpeed * tick, 0},
        {"right, far: side speed capped at 2", 1, 0, 4.0f, 0, 2.0f * tick},
        {"right, close: side speed from distance", 1, 0, 1.5f, 0, (1.1666666f * 1.5f - 0.79999995f) * tick},
        {"left, very close: side speed floor 0.6", -1, 0, 1.15f, 0, 0.6f * tick},
        {"forward into the rival's body: no step", 0, 1, 1.1f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = NewGame();
        Player& p1 = *game->Player1;
        const btVector3 rival(0.0f, 0.0f, 1.0f);
        const btVector3 start = rival - btVector3(0.0f, 0.0f, c.distance);
        Place(*game, start, rival);
        // One tick is enough: the tick that selects the walk also makes its first step.
        Step(p1, 10, Stick(c.stickX, c.stickY));
        ASSERT_EQ(p1.CurrentState->Name, PlayerStateName::Walk);
        const btVector3 after = p1.Position;
        const float newDistance = (after - rival).length();
        // Positive when the fighter came closer, so walking backward expects a negative value and
        // circling expects 0.
        EXPECT_NEAR(c.distance - newDistance, c.forward, Tolerance);
        // The arc keeps the distance; its length is the angle times the radius.
        const btVector3 from = start - rival;
        const btVector3 to = after - rival;
        // The signed angle around the rival in the ground plane. atan2 needs only the ratio of the
        // two products, so the vectors do not have to be normalized.
        const float angle = std::atan2(from.cross(to).y(), from.dot(to));
        EXPECT_NEAR(std::fabs(angle) * c.distance, c.arc, Tolerance);
        if (c.arc > 0.0f) {
            // Stick right goes right (+x) of a fighter facing +z.
            EXPECT_EQ(after.x() > 0.0f, c.stickX > 0.0f);
        }
    }
}

// Follows a whole side dash and checks the distance to the rival after each tick, since an error
// in the circling would add up. The rival stands away from the origin, so circling around the
// arena's middle would fail.
TEST(FighterMovement, SideDashCirclesTheRivalAtItsDistance) {
    for (const PlayerAction dash : {PlayerAction::DashLeft, PlayerAction::DashRight}) {
        SCOPED_TRACE(std::string(EnumName(dash)));
        auto game = NewGame();
        Player& p1 = *game->Player1;
        const btVector3 rival(0.5f, 0.0f, 0.5f);
        Place(*game, {0.5f, 0.0f, -1.5f}, rival);
        const float radius = (p1.Position - rival).length();
        Step(p1, 10, Dash(dash));
        ASSERT_EQ(p1.CurrentState->Name, PlayerStateName::Dash);
        float travelled = 0.0f;
        btVector3 last = p1.Position;
        for (std::int32_t tick = 11; p1.CurrentState == p1.dashState.get() && tick < 200; ++tick) {
            // An absent input, so no new trigger or stick movement can change what follows the
            // dash.
            Step(p1, tick, GameInput{});
            ASSERT_NEAR((p1.Position - rival).length(), radius, 1e-3f) << tick;
            // Adds up the straight steps between ticks, to make sure the distance was not kept
            // simply by standing still.
            travelled += (p1.Position - last).length();
            last = p1.Position;
        }
        // The finished dash hands over to the idle state.
        EXPECT_EQ(p1.CurrentState->Name, PlayerStateName::Idle);
        EXPECT_GT(travelled, 0.5f);
        // The start is straight behind the rival on the z axis, so the side reached tells the
        // direction: a fighter facing +Z has its right at +X.
        EXPECT_EQ(p1.Position.x() > rival.x(), dash == PlayerAction::DashRight);
    }
}

// Each tick removes a fixed share of the angle that is left, not a fixed number of degrees. From
// 90 degrees a third is 30, leaving 60 after the first tick, then 40, so the turn slows down as it
// nears the rival.
TEST(FighterMovement, TurnsTowardsTheRivalAThirdPerTick) {
    auto game = NewGame();
    Player& p1 = *game->Player1;
    Place(*game, {0, 0, 0}, {2.0f, 0, 0});
    const auto angleToRival = [&] {
        const btVector3 toRival = (game->Player2->Position - p1.Position).normalized();
        // Rounding can lift the dot product of two unit vectors slightly above 1, where acos
        // returns NaN.
        return std::acos(std::fmin(1.0f, p1.Forward().dot(toRival)));
    };
    const float before = angleToRival();
    Step(p1, 10, Idle());
    EXPECT_NEAR(angleToRival(), before * (1.0f - Player::RotationSpeed / 60.0f), 1e-3f);
    for (std::int32_t tick = 11; tick < 60; ++tick) {
        Step(p1, tick, Idle());
    }
    // Wider than the usual tolerance because acos is coarse near 1: a rounding error of 1e-7 in
    // the dot product already means an angle of about 4.5e-4.
    EXPECT_LT(angleToRival(), 5e-3f);
}
