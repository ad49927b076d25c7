/*
 * Breaks a valid GameState in one place per case and checks that GameStateValidator refuses it
 * with a reason that names the fault. The first table judges a snapshot by itself: enum numbers,
 * counts, finiteness, ranges and tick limits. The second takes the state of a running battle and
 * judges it against that Game, where a record can be well formed and still have nothing to play;
 * there SyncState must throw the very text that Validate returned and leave the world as it was.
 * The remaining tests cover states that must pass, and Read, which may not touch its target when
 * it fails.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/serialization/Serializer.h"
#include "simulation/fighter/Player.h"
#include "simulation/snapshots/GameStateValidator.h"
#include "simulation/world/Game.h"
#include "tests/simulation/world/BattleFixture.h"

using namespace Velmor;

namespace {

// NaN makes each ordered comparison false, so a check of the form "beyond the limit" lets it
// through. The rows that use it need a test for finiteness of its own, apart from the range test.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// The base of the snapshot tests: it passes as it stands, so a refusal comes from the one edit a
// case makes. Player2 carries one trigger, one projectile and one modifier, which lets the rows
// edit element 0 without a size check; the rows give Player1 only faults that need no list entry.
GameState Valid() {
    GameState state;
    state.Tick = 40;
    state.Player1 = PlayerSnapshot::EmptySnapshot();
    state.Player2 = PlayerSnapshot::EmptySnapshot();
    // A trigger snapshot lists its expiration first, then type and action, unlike the Trigger of a
    // running fighter, which starts with its type. Expiration 50 lies after the state's tick 40.
    state.Player2.Triggers = {{50, TriggerType::Dash, PlayerAction::DashRight}};
    EmissionSnapshot rocket;
    rocket.EmissionType = EmissionType::Rocket;
    rocket.PlayerAction = PlayerAction::RocketAttack;
    state.Player2.Emissions = {rocket};
    // A default modifier is a valid one, so ModifierTwice only has to append another default to
    // get the same name twice.
    state.Player2.Modifiers = {ModifierSnapshot{}};
    return state;
}

// One row of the table: an edit that breaks a valid state, and the text the refusal must contain.
struct Fault {
    // Becomes the end of the test's name, so it must be unique within the table and hold only
    // characters GoogleTest accepts there: letters, digits and underscores.
    const char* Name;
    // Edits the caller's state in place. Each test builds a fresh state, so rows cannot influence
    // each other.
    std::function<void(GameState&)> Break;
    // A part of the reason.
    const char* Reason;
};

// GoogleTest finds this overload by the namespace of its argument and uses it to print a
// parameter. Without it a failing row would be shown as raw bytes.
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.Name;
}

// Empty on purpose: it only ties the parameter type to the suite, and each test builds its own
// state.
class Rejected : public testing::TestWithParam<Fault> {};

TEST_P(Rejected, BeforeTouchingAWorldWithItsReason) {
    GameState state = Valid();
    GetParam().Break(state);
    const auto fault = GameStateValidator::Validate(state);
    // Has to stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(fault.has_value());
    EXPECT_NE(fault->find(GetParam().Reason), std::string::npos) << *fault;
}

// Where a reason starts with Player1 or Player2, the row also checks which fighter is blamed. An
// enum value that has a name is reported by it (OutOfStamina), one without a name by its number
// (19, 53, 255). The last two rows use MaxTick + 1 and -MaxTick - 1, one step outside the limit at
// either end.
INSTANTIATE_TEST_SUITE_P(
    Table, Rejected,
    testing::Values(
        Fault{"OutOfStamina", [](GameState& s) { s.Player1.State.Name = PlayerStateName::OutOfStamina; },
              "Player1: Unknown state: OutOfStamina"},
        Fault{"StateNumber", [](GameState& s) { s.Player2.State.Name = static_cast<PlayerStateName>(19); },
              "Player2: Unknown state: 19"},
        Fault{"StateAction",
              [](GameState& s) { s.Player1.State.PlayerAction = static_cast<PlayerAction>(53); },
              "State player action is not an action: 53"},
        Fault{"HitTakenAction",
              [](GameState& s) { s.Player1.State.HitTakenPlayerAction = static_cast<PlayerAction>(255); },
              "State hit taken player action is not an action: 255"},
        Fault{"TriggerType", [](GameState& s) { s.Player2.Triggers[0].Type = static_cast<TriggerType>(5); },
              "Unknown trigger: 5"},
        Fault{"TriggerAction",
              [](GameState& s) { s.Player2.Triggers[0].MoveAction = static_cast<PlayerAction>(200); },
              "Trigger move action is not an action: 200"},
        Fault{"Modifier",
              [](GameState& s) { s.Player2.Modifiers[0].Name = static_cast<PlayerModifierName>(1); },
              "Unknown modifier: 1"},
        Fault{"ModifierTwice", [](GameState& s) { s.Player2.Modifiers.push_back(ModifierSnapshot{}); },
              "Modifier twice"},
        Fault{"ProjectileNone",
              [](GameState& s) { s.Player2.Emissions[0].EmissionType = EmissionType::None; },
              "Unknown projectile: 2"},
        Fault{"ProjectileAction",
              [](GameState& s) { s.Player2.Emissions[0].PlayerAction = static_cast<PlayerAction>(60); },
              "Projectile player action is not an action: 60"},
        Fault{"ElevenRockets", [](GameState& s) { s.Player2.Emissions.resize(11, s.Player2.Emissions[0]); },
              "Too many projectiles"},
        Fault{"ThreeFlags", [](GameState& s) { s.Player1.ActiveHitboxes.resize(3); }, "Hit-volume flags: 3"},
        Fault{"NaNPosition", [](GameState& s) { s.Player1.Position.setX(NaN); },
              "Player1: Fighter holds a number that is not finite (position)"},
        Fault{"InfiniteHealth", [](GameState& s) { s.Player2.Health = Inf; }, "not finite (health)"},
        Fault{"NaNStick", [](GameState& s) { s.Player1.InputAxis2D.y = NaN; }, "not finite (input axis2d)"},
        Fault{"NaNRotation", [](GameState& s) { s.Player1.Rotation.setW(NaN); }, "not finite (rotation)"},
        Fault{"ZeroRotation",
              [](GameState& s) {
                  // All four components are finite, so a test for NaN and infinity alone would
                  // accept this quaternion. It has length zero and gives no direction to turn to.
                  s.Player1.Rotation = {0.0f, 0.0f, 0.0f, 0.0f};
              },
              "rotation"},
        // Checked whether or not the state's binary form carries the field.
        Fault{"NaNKnockBack", [](GameState& s) { s.Player1.State.KnockBackFactor = NaN; },
              "State holds a number that is not finite (knock back factor)"},
        Fault{"NaNProjectile", [](GameState& s) { s.Player2.Emissions[0].Speed.setY(-Inf); },
              "Projectile holds a number that is not finite (speed)"},
        // Far beyond any battle a float cannot place a volume for the contact tests.
        Fault{"ScaledRotation",
              [](GameState& s) {
                  // Finite but too long: the length is sqrt(2 * 2) = 2, the number at the end of
                  // the reason. A rotation by it would also scale what it turns.
                  s.Player2.Rotation = {0.0f, 2.0f, 0.0f, 0.0f};
              },
              "Player2: Fighter rotation is not of unit length: 2"},
        Fault{"FarPosition", [](GameState& s) { s.Player1.Position.setZ(5e13f); },
              "Fighter holds a number out of reach (position)"},
        Fault{"FastProjectile", [](GameState& s) { s.Player2.Emissions[0].Speed.setX(1e5f); },
              "Projectile holds a number out of reach (speed)"},
        Fault{"HugeKnockBack", [](GameState& s) { s.Player1.State.KnockBackFactor = -2e3f; },
              "State holds a number out of reach (knock back factor)"},
        // A live hit volume asks the running attack for its action.
        Fault{"HitVolumeWhileIdle", [](GameState& s) { s.Player1.ActiveHitboxes[2] = true; },
              "Player1: Hit-volume flag Hitbox1 on outside an attack (Idle)"},
        Fault{"HitVolumeInAStun",
              [](GameState& s) {
                  // The reason quotes both the state and the flag, so both are set. The flags go
                  // by index: 0 is Left here, 2 is Hitbox1 in the row above, and 3 is Hitbox2 in
                  // the table for the world.
                  s.Player2.State.Name = PlayerStateName::BlockStun;
                  s.Player2.ActiveHitboxes[0] = true;
              },
              "Hit-volume flag Left on outside an attack (BlockStun)"},
        Fault{"HitStunWithoutReaction",
              [](GameState& s) {
                  s.Player1.State.Name = PlayerStateName::HitStun;
                  // Attack1 is a proper action and HitStun a proper state; only the two together
                  // are refused.
                  s.Player1.State.PlayerAction = PlayerAction::Attack1;
              },
              "HitStun plays no hit reaction: Attack1"},
        Fault{"NegativeFreeze", [](GameState& s) { s.Player2.FreezeFrameLeft = -1; },
              "Freeze frames out of range: -1"},
        // Tick numbers near the 32-bit ends overflow once the fighters subtract or add them.
        Fault{"StateStartTick",
              [](GameState& s) { s.Player1.State.StartTick = std::numeric_limits<std::int32_t>::min(); },
              "State start tick out of range"},
        Fault{
            "ProjectileDeathTick",
            [](GameState& s) { s.Player2.Emissions[0].DeathTick = std::numeric_limits<std::int32_t>::max(); },
            "Projectile death tick out of range"},
        Fault{"TriggerExpiration",
              [](GameState& s) { s.Player2.Triggers[0].Expiration = GameStateValidator::MaxTick + 1; },
              "Trigger expiration out of range"},
        Fault{"ModifierStartTick",
              [](GameState& s) { s.Player2.Modifiers[0].StartTick = -GameStateValidator::MaxTick - 1; },
              "Modifier start tick out of range"}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.Name); });

// The other side of the table: values that look odd but must pass. Health below zero is finite and
// within reach, and extra flags are allowed where too few are not.
TEST(GameStateValidator, AcceptsAValidStateAndDeadFighters) {
    GameState state = Valid();
    state.Player1.Health = -35.0f;
    state.Player2.ActiveHitboxes.push_back(true);  // more than four is fine: the first four count
    // Live hit volumes belong to attacks and the grab.
    state.Player1.State.Name = PlayerStateName::Grab;
    state.Player1.ActiveHitboxes = {true, true, true, true};
    state.Player2.State.Name = PlayerStateName::Attack;
    state.Player2.ActiveHitboxes[1] = true;
    state.Player2.FreezeFrameLeft = 28;
    EXPECT_EQ(GameStateValidator::Validate(state), std::nullopt);
}

// Read fails in two ways here: on bytes that decode to an unknown trigger, and on bytes that end
// too early. The target must compare equal to its copy after both.
TEST(GameStateValidator, ReadLeavesTheTargetAsItWasOnFailure) {
    GameState bad = Valid();
    bad.Player2.Triggers[0].Type = static_cast<TriggerType>(9);
    std::vector<std::uint8_t> bytes(2048);
    Serialization::Serializer s(bytes);
    bad.Serialize(s);
    // The buffer is larger than the record. Cutting it to the written size matters for the second
    // half, where removing three bytes must take away real data and not spare room.
    bytes.resize(static_cast<std::size_t>(s.Size()));

    GameState target = Valid();
    // Differs from the 40 in the bytes, so a Read that stored even the tick before failing would
    // show up in the comparison.
    target.Tick = 77;
    const GameState before = target;
    EXPECT_NE(GameStateValidator::Read(bytes, target), std::nullopt);
    EXPECT_EQ(target, before);

    // The bytes still hold the unknown trigger 9, yet the expected reason is the truncation.
    bytes.resize(bytes.size() - 3);
    const auto truncated = GameStateValidator::Read(bytes, target);
    ASSERT_TRUE(truncated.has_value());
    EXPECT_NE(truncated->find("Truncated state"), std::string::npos);
    EXPECT_EQ(target, before);
}

// A world's own state from a short battle, to be broken in one place.
struct WorldFault {
    const char* Name;
    std::function<void(GameState&)> Break;
    // A part of the reason.
    const char* Reason;
    // The restore tick; the state's own when 0.
    std::int32_t Tick = 0;
};

void PrintTo(const WorldFault& f, std::ostream* os) {
    *os << f.Name;
}

class RefusedByTheWorld : public testing::TestWithParam<WorldFault> {};

// Each case would have let the restore write Player1 and then throw on Player2, or throw
// within the next ticks. The reason names the fighter and what it lacks; nothing changes.
TEST_P(RefusedByTheWorld, WithItsReasonBeforeAnythingIsWritten) {
    // The validator needs a real Game here, since whether an action can be played depends on the
    // content the fighters were built with.
    const auto battle = Testing::ShippedBattle();
    Game game(*battle);
    for (std::int32_t tick = 1; tick <= 30; ++tick) {
        // Player1 walks forward and Player2 sideways, so the state to protect is that of a battle
        // under way and not the starting one.
        game.Tick(Testing::FrameAt(tick, Testing::Stick(0.0f, 1.0f), Testing::Stick(1.0f, 0.0f)));
    }
    const GameState before = game.State();
    GameState bad = before;
    // A valid change to the other fighter. If the restore wrote Player1 first and only then failed
    // on Player2, this position would remain in the world and the final comparison would fail.
    bad.Player1.Position = {1.0f, 0.0f, 1.0f};
    GetParam().Break(bad);
    Gameplay::GameTime time;
    // 0 stands for tick 30, where the battle stopped, so a row cannot ask for a restore to tick 0
    // itself.
    time.CurrentTick = GetParam().Tick != 0 ? GetParam().Tick : 30;
    const auto fault = GameStateValidator::Validate(bad, game, time.CurrentTick);
    ASSERT_TRUE(fault.has_value());
    EXPECT_NE(fault->find(GetParam().Reason), std::string::npos) << *fault;
    try {
        game.SyncState(bad, time);
        FAIL() << "restored an unplayable state";
    } catch (const std::invalid_argument& error) {
        // A caller that validates first and one that only catches the exception must get the same
        // words.
        EXPECT_EQ(std::string(error.what()), *fault);
    }
    EXPECT_EQ(game.State(), before);
    // Checked apart from the state: a refused restore may not move the world's clock either, as in
    // the row that asks for tick 12.
    EXPECT_EQ(game.LastTick, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedByTheWorld,
    testing::Values(WorldFault{"OutOfStamina",
                               [](GameState& s) { s.Player2.State.Name = PlayerStateName::OutOfStamina; },
                               "Player2: Unknown state: OutOfStamina", 12},
                    WorldFault{"AttackWithoutTimeline",
                               [](GameState& s) {
                                   s.Player2.State.Name = PlayerStateName::Attack;
                                   // Both values are valid alone, so the first table could not
                                   // catch this. The fault appears only when the action is looked
                                   // up among the timelines of this fighter.
                                   s.Player2.State.PlayerAction = PlayerAction::IdleGui;
                               },
                               "Player2: State Attack plays IdleGui, which has no timeline for Chain"},
                    WorldFault{"DashWithoutTimeline",
                               [](GameState& s) {
                                   s.Player2.State.Name = PlayerStateName::Dash;
                                   s.Player2.State.PlayerAction = PlayerAction::None;
                               },
                               "Player2: State Dash plays None"},
                    WorldFault{"WalkWithoutTimeline",
                               [](GameState& s) {
                                   s.Player2.State.Name = PlayerStateName::Walk;
                                   s.Player2.State.PlayerAction = PlayerAction::Attack1Startup;
                               },
                               "State Walk plays Attack1Startup"},
                    WorldFault{"PendingDashWithoutTimeline",
                               [](GameState& s) {
                                   // Expires at 40, ten ticks after the restore at 30, so the dash
                                   // could still start. The record is refused now and not when the
                                   // trigger fires.
                                   s.Player2.Triggers = {{40, TriggerType::Dash, PlayerAction::HitBack1}};
                               },
                               "Player2: A pending dash plays HitBack1, which has no timeline for Chain"},
                    WorldFault{"RestoreTick", [](GameState&) {}, "Restore tick out of range",
                               GameStateValidator::MaxTick + 1},
                    WorldFault{"StructuralFault", [](GameState& s) { s.Player2.ActiveHitboxes[3] = true; },
                               "Player2: Hit-volume flag Hitbox2 on outside an attack"}),
    [](const testing::TestParamInfo<WorldFault>& info) { return std::string(info.param.Name); });

// The same action is refused for Attack in the table above, since it has no timeline. An idle
// record passes because its action is not what gets played.
TEST(GameStateValidator, AnIdleRecordPlaysIdleWhateverActionItNames) {
    const auto battle = Testing::ShippedBattle();
    Game game(*battle);
    GameState state = game.State();
    state.Player1.State.Name = PlayerStateName::Idle;
    state.Player1.State.PlayerAction = PlayerAction::IdleGui;
    EXPECT_EQ(GameStateValidator::Validate(state, game, 5), std::nullopt);
}

}  // namespace
