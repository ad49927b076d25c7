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

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

GameState Valid() {
    GameState state;
    state.Tick = 40;
    state.Player1 = PlayerSnapshot::EmptySnapshot();
    state.Player2 = PlayerSnapshot::EmptySnapshot();
    state.Player2.Triggers = {{50, TriggerType::Dash, PlayerAction::DashRight}};
    EmissionSnapshot rocket;
    rocket.EmissionType = EmissionType::Rocket;
    rocket.PlayerAction = PlayerAction::RocketAttack;
    state.Player2.Emissions = {rocket};
    state.Player2.Modifiers = {ModifierSnapshot{}};
    return state;
}

struct Fault {
    const char* Name;
    std::function<void(GameState&)> Break;
    // A part of the reason.
    const char* Reason;
};

void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.Name;
}

class Rejected : public testing::TestWithParam<Fault> {};

TEST_P(Rejected, BeforeTouchingAWorldWithItsReason) {
    GameState state = Valid();
    GetParam().Break(state);
    const auto fault = GameStateValidator::Validate(state);
    ASSERT_TRUE(fault.has_value());
    EXPECT_NE(fault->find(GetParam().Reason), std::string::npos) << *fault;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Rejected,
    testing::Values(
        Fault{"OutOfStamina", [](GameState& s) { s.Player1.State.Name = PlayerStateName::OutOfStamina; },
              "Player1: Unknown state: OutOfStamina"},
        Fault{"StateNumber", [](GameState& s) { s.Player2.State.Name = static_cast<PlayerStateName>(19); },
              "Player2: Unknown state: 19"},
        Fault{"StateAction",
              [](GameState& s) { s.Player1.State.PlayerAction = static_cast<PlayerAction>(53); },
              "State action is not an action: 53"},
        Fault{"HitTakenAction",
              [](GameState& s) { s.Player1.State.HitTakenPlayerAction = static_cast<PlayerAction>(255); },
              "hit-taken action"},
        Fault{"TriggerType", [](GameState& s) { s.Player2.Triggers[0].Type = static_cast<TriggerType>(5); },
              "Unknown trigger: 5"},
        Fault{"TriggerAction",
              [](GameState& s) { s.Player2.Triggers[0].MoveAction = static_cast<PlayerAction>(200); },
              "Trigger action"},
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
              "Projectile action"},
        Fault{"ElevenRockets", [](GameState& s) { s.Player2.Emissions.resize(11, s.Player2.Emissions[0]); },
              "Too many projectiles"},
        Fault{"ThreeFlags", [](GameState& s) { s.Player1.ActiveHitboxes.resize(3); }, "Hit-volume flags: 3"},
        Fault{"NaNPosition", [](GameState& s) { s.Player1.Position.setX(NaN); }, "not finite"},
        Fault{"InfiniteHealth", [](GameState& s) { s.Player2.Health = Inf; }, "not finite"},
        Fault{"NaNStick", [](GameState& s) { s.Player1.InputAxis2D.y = NaN; }, "not finite"},
        Fault{"NaNRotation", [](GameState& s) { s.Player1.Rotation.setW(NaN); }, "not finite"},
        Fault{"ZeroRotation",
              [](GameState& s) {
                  s.Player1.Rotation = {0.0f, 0.0f, 0.0f, 0.0f};
              },
              "rotation"},
        Fault{"NaNKnockBack", [](GameState& s) { s.Player1.State.KnockBackFactor = NaN; }, "State holds"},
        Fault{"NaNProjectile", [](GameState& s) { s.Player2.Emissions[0].Speed.setY(-Inf); },
              "Projectile holds"}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.Name); });

TEST(GameStateValidator, AcceptsAValidStateAndDeadFighters) {
    GameState state = Valid();
    state.Player1.Health = -35.0f;
    state.Player2.ActiveHitboxes.push_back(true);  // more than four is fine: the first four count
    EXPECT_EQ(GameStateValidator::Validate(state), std::nullopt);
}

TEST(GameStateValidator, ReadLeavesTheTargetAsItWasOnFailure) {
    GameState bad = Valid();
    bad.Player2.Triggers[0].Type = static_cast<TriggerType>(9);
    std::vector<std::uint8_t> bytes(2048);
    Serialization::Serializer s(bytes);
    bad.Serialize(s);
    bytes.resize(static_cast<std::size_t>(s.Size()));

    GameState target = Valid();
    target.Tick = 77;
    const GameState before = target;
    EXPECT_NE(GameStateValidator::Read(bytes, target), std::nullopt);
    EXPECT_EQ(target, before);

    bytes.resize(bytes.size() - 3);
    const auto truncated = GameStateValidator::Read(bytes, target);
    ASSERT_TRUE(truncated.has_value());
    EXPECT_NE(truncated->find("Truncated state"), std::string::npos);
    EXPECT_EQ(target, before);
}

TEST(GameStateValidator, AWorldRefusesABadStateAndStaysAsItWas) {
    const auto battle = Testing::ShippedBattle();
    Game game(*battle);
    for (std::int32_t tick = 1; tick <= 30; ++tick) {
        game.Tick(Testing::FrameAt(tick, Testing::Stick(0.0f, 1.0f), Testing::Stick(1.0f, 0.0f)));
    }
    const GameState before = game.State();
    GameState bad = before;
    bad.Player1.Position = {9.0f, 9.0f, 9.0f};
    bad.Player2.State.Name = PlayerStateName::OutOfStamina;
    Gameplay::GameTime time;
    time.CurrentTick = 12;
    try {
        game.SyncState(bad, time);
        FAIL() << "restored a state without a state object";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Player2: Unknown state: OutOfStamina");
    }
    EXPECT_EQ(game.State(), before);
    EXPECT_EQ(game.LastTick, 30);
}

}  // namespace
