#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/input/ActionMap.h"
#include "match/input/EditorInputManager.h"
#include "match/input/InputConfiguration.h"
#include "tests/match/TouchPluginFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmor::Testing {
namespace {

using Platform::TouchEvent;

GameInput Present(std::int32_t tick) {
    GameInput input;
    input.Tick = tick;
    input.Present = true;
    return input;
}

// Taps and holds of a touch screen, each landing three ticks (the lag and one) after the tick its
// touch happened in; the guard carries over ticks without events, attacks do not.
TEST_F(TouchPluginTest, AScriptedStreamGivesTheExactInputOfEveryTick) {
    Begin({
        // A quick tap high on the screen: the heavy attack, on the tick of the lift.
        At(1660, TouchEvent::Down, 640, 100),
        At(1667, TouchEvent::Up, 640, 100),
        // A second touch in the same tick does not take the attack back; it holds the guard.
        At(1670, TouchEvent::Down, 200, 600),
        At(2500, TouchEvent::Up, 200, 600),
    });
    std::vector<GameInput> expected;
    for (std::int32_t tick = 0; tick <= 170; ++tick) {
        expected.push_back(Present(tick));
    }
    expected[0].Present = expected[1].Present = false;
    expected[102].Hold = true;
    expected[103].AttackRight = true;
    for (std::int32_t tick = 103; tick <= 152; ++tick) {
        expected[static_cast<std::size_t>(tick)].Hold = true;
    }
    for (std::int32_t tick = 1; tick <= 170; ++tick) {
        ASSERT_EQ(Tick(tick), expected[static_cast<std::size_t>(tick)]) << "tick " << tick;
    }
    EXPECT_TRUE(manager->GetLog().empty());
}

TEST_F(TouchPluginTest, AHeldStickCarriesOverAndAnOldTickIsGone) {
    Begin({At(500, TouchEvent::Down, 640, 600), At(510, TouchEvent::Move, 740, 600)});
    for (std::int32_t tick = 1; tick <= 30; ++tick) {
        Tick(tick);
    }
    // 500 ms is tick 30: the touch lands on 33, pushed 100 units of the stick's 1.2 cm.
    const GameInput pushed = Tick(33);
    EXPECT_NEAR(pushed.Axis2D.x, 100.0f / (1.2f * TouchInput::GestureUnitsPerCm), 1e-4f);
    EXPECT_FALSE(pushed.Hold) << "moved beyond the guard's distance";
    for (std::int32_t tick = 34; tick <= 60; ++tick) {
        const GameInput input = Tick(tick);
        EXPECT_EQ(input.Axis2D, pushed.Axis2D) << tick;
        EXPECT_FALSE(input.AttackLeft || input.AttackRight || input.Dash()) << tick;
    }

    // The ring reuses tick 33's slot for tick 533: it reads as that tick's own.
    Begin({At(1660, TouchEvent::Down, 640, 100), At(1667, TouchEvent::Up, 640, 100)});
    for (std::int32_t tick = 1; tick <= 103; ++tick) {
        Tick(tick);
    }
    ASSERT_TRUE(manager->GetInput(103).AttackRight);
    const GameInput later = manager->GetInput(603);
    EXPECT_EQ(later.Tick, 603);
    EXPECT_FALSE(later.AttackRight);
    EXPECT_FALSE(manager->GetInput(103).AttackRight) << "tick 103 was reclaimed";
}

// A plug-in stamp far ahead of the match clock: a year ahead would fill two billion ticks, a
// wilder one saturates the tick; either way the manager comes back and later ticks still read.
TEST_F(TouchPluginTest, ATouchStampedFarAheadNeitherHangsNorOverflows) {
    for (const std::int64_t ahead : {std::int64_t{365} * 24 * 3600 * 1000, std::int64_t{1} << 60}) {
        Begin({At(500, TouchEvent::Down, 200, 600), At(ahead, TouchEvent::Move, 200, 600)});
        for (std::int32_t tick = 1; tick <= 40; ++tick) {
            Tick(tick);
        }
        EXPECT_TRUE(manager->GetInput(40).Hold) << ahead;
        pluginTime = Start + ahead;
        manager->ProcessInput();
        pluginTime = clock.time();
        const GameInput next = manager->GetInput(41);
        EXPECT_EQ(next.Tick, 41) << ahead;
        EXPECT_FALSE(next.AttackLeft || next.AttackRight || next.Dash()) << ahead;
    }
}

TEST_F(TouchPluginTest, ATouchReadTooLateIsKeptAndTheHeavyAttackLogged) {
    LogRecorder log;
    Begin({At(1660, TouchEvent::Down, 640, 100), At(1667, TouchEvent::Up, 640, 100)});
    for (std::int32_t tick = 1; tick <= 150; ++tick) {
        Tick(tick, false);
    }
    manager->ProcessInput();
    const auto lines = log.Containing("Past Tick");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text, "Past Tick 103 150 -1000 -1000");
    EXPECT_TRUE(manager->GetInput(103).AttackRight);
    EXPECT_TRUE(manager->GetLog().empty()) << "the replay's log is not the place for it";
}

TEST_F(TouchPluginTest, TheClockOffsetIsTheMeanOfTheLastSamples) {
    Begin({});
    const double made = 1001.005;  // plug-in seconds
    const std::int32_t before = manager->GetTickFromTime(made);
    EXPECT_EQ(before, 60 + 3);
    // The plug-in's clock now runs 150 ms behind the match clock: the mean moves by 10 ms a sample.
    for (std::int32_t tick = 1; tick <= 15; ++tick) {
        clock.Set(Start + TickStart(tick));
        pluginTime = clock.time() - 150;
        manager->GetInput(tick);
        EXPECT_NEAR(manager->AverageTimeOffset(), -1000.0 + 0.01 * tick, 1e-9);
    }
    EXPECT_EQ(manager->GetTickFromTime(made), 69 + 3);

    EXPECT_TRUE(manager->Reliable());
    EXPECT_EQ(manager->InputLag(), 2);
    manager->SetInputLag(3);
    EXPECT_EQ(manager->GetTickFromTime(made), 69 + 4);
    EXPECT_DOUBLE_EQ(manager->Time(), static_cast<double>(pluginTime) / 1000.0);

    manager->Reset();
    EXPECT_FALSE(manager->Initialized());
    EXPECT_FALSE(manager->TouchInput->Object().ActiveSelf());
    EXPECT_FALSE(manager->Processors->ActiveSelf());
}

// The desktop manager, with the action map's configuration loaded as a battle loads it.
class EditorManagerTest : public InputTest {
protected:
    void SetUp() override {
        InputConfiguration::Register(host().Scenes());
        InputScreen::Services services;
        services.GestureSetting = &gestures;
        screen = &InputScreen::Build(NewObject("Battle"), services);
        manager = static_cast<EditorInputManager*>(&screen->Select(false));
        EXPECT_FALSE(manager->Preloaded());
        manager->Preload();
        ASSERT_TRUE(runner->StepUntil([this] { return manager->Preloaded(); }, 10));
        manager->Initialize(InputConfiguration::PlayerName, 0.0);
    }
    void Press(Engine::Key key, bool down) { host().GetInput().Inject(Engine::KeyChanged{key, down}); }
    void Mouse(bool down, float x, float y) {
        host().GetInput().Inject(Engine::MouseButtonChanged{Engine::MouseButton::Left, down, {x, y}, 0.0});
    }

    GesturesOn gestures;
    InputScreen* screen = nullptr;
    EditorInputManager* manager = nullptr;
    std::int32_t tick = 0;
};

TEST_F(EditorManagerTest, ATapIsReadOnceAndNeverLostBeforeATickReadsIt) {
    EXPECT_FALSE(manager->Reliable());
    EXPECT_EQ(manager->InputLag(), 0);
    manager->SetInputLag(4);
    EXPECT_EQ(manager->InputLag(), 0);
    EXPECT_EQ(manager->Time(), -1.0);

    // The mouse is the finger: a click high on the screen is the heavy attack.
    Mouse(true, 640, 100);
    runner->Step();
    Mouse(false, 640, 100);
    runner->Step();
    // The next touch begins before any tick has read the tap.
    Mouse(true, 200, 600);
    runner->Step();
    const GameInput first = manager->GetInput(++tick);
    EXPECT_TRUE(first.Present);
    EXPECT_TRUE(first.AttackRight);
    EXPECT_TRUE(first.Hold) << "the new touch holds the guard";
    const GameInput second = manager->GetInput(++tick);
    EXPECT_TRUE(second.Present);
    EXPECT_FALSE(second.AttackRight);
    EXPECT_TRUE(second.Hold);
    Mouse(false, 200, 600);
    runner->Step(3);
    EXPECT_FALSE(manager->GetInput(++tick).Hold);
}

TEST_F(EditorManagerTest, KeysActOnceOrWhileHeld) {
    struct Case {
        std::vector<Engine::Key> Keys;
        PlayerAction Dash;
    };
    using Engine::Key;
    const Case dashes[] = {{{Key::Up}, PlayerAction::DashForward},
                           {{Key::Down}, PlayerAction::DashBackward},
                           {{Key::Left}, PlayerAction::DashLeft},
                           {{Key::Right}, PlayerAction::DashRight},
                           {{Key::LeftShift, Key::S}, PlayerAction::DashBackward},
                           {{Key::LeftShift, Key::W}, PlayerAction::DashForward},
                           {{Key::LeftShift, Key::A}, PlayerAction::DashLeft},
                           {{Key::LeftShift, Key::D}, PlayerAction::DashRight},
                           {{Key::LeftShift}, PlayerAction::None},
                           {{Key::W, Key::LeftShift}, PlayerAction::DashForward}};
    for (const Case& c : dashes) {
        for (const Key key : c.Keys) {
            Press(key, true);
        }
        runner->Step();
        EXPECT_EQ(manager->GetInput(++tick).MoveAction, c.Dash) << static_cast<int>(c.Keys.back());
        EXPECT_EQ(manager->GetInput(++tick).MoveAction, PlayerAction::None);
        for (const Key key : c.Keys) {
            Press(key, false);
        }
        runner->Step();
    }

    // Pressed and let go between two ticks: still read once.
    Press(Key::K, true);
    runner->Step();
    Press(Key::K, false);
    Press(Key::Space, true);
    Press(Key::D, true);
    runner->Step();
    GameInput input = manager->GetInput(++tick);
    EXPECT_TRUE(input.AttackRight);
    EXPECT_TRUE(input.Hold);
    EXPECT_EQ(input.Axis2D, (Vector2{1, 0}));
    input = manager->GetInput(++tick);
    EXPECT_FALSE(input.AttackRight);
    EXPECT_TRUE(input.Hold);
    EXPECT_EQ(input.Axis2D, (Vector2{1, 0}));

    Press(Key::F1, true);
    runner->Step();
    EXPECT_TRUE(manager->GetInput(++tick).Win);
    EXPECT_FALSE(manager->GetInput(++tick).Win);
}

TEST_F(EditorManagerTest, NoInputIsPresentWithoutTheMapsPlayer) {
    manager->Reset();
    EXPECT_FALSE(manager->GetInput(1).Present);
    manager->Initialize("Nobody", 0.0);
    EXPECT_FALSE(manager->GetInput(2).Present);
    manager->Initialize(InputConfiguration::PlayerName, 0.0);
    EXPECT_TRUE(manager->GetInput(3).Present);
    host().Actions().SetReady(false);
    EXPECT_FALSE(manager->GetInput(4).Present);
}

}  // namespace
}  // namespace Velmor::Testing
