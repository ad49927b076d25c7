/*
 * Checks the input screen a battle is played with, from the choice of its manager to the
 * thresholds its recognizer works by. Each test builds a screen under a fresh "Battle" object,
 * acts on it through injected events, stored preferences or back-end replies, and steps the engine
 * where a result needs frames to come through. Build comes first, then Select makes one manager
 * active, and that manager's input turns on only after its own preparation. The threshold tests
 * leave Select out and reach the sync component on the screen's object directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "match/input/AndroidInputManager.h"
#include "match/input/EditorInputManager.h"
#include "match/input/InputConfiguration.h"
#include "match/input/VarsSync.h"
#include "tests/match/TouchPluginFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmor::Testing {
namespace {

TEST_F(InputTest, ThePhoneUsesTheTouchPluginUnlessThePlayerChoseOtherwise) {
    Engine::PlayerPrefs& prefs = host().Prefs();
    EXPECT_TRUE(InputScreen::UsesTouchPlugin(prefs, true));
    EXPECT_FALSE(InputScreen::UsesTouchPlugin(prefs, false));
    // A stored 1 turns the plug-in off even on a phone, while a stored 0 counts the same as
    // nothing stored.
    prefs.SetInt("InputSystem", 1);
    EXPECT_FALSE(InputScreen::UsesTouchPlugin(prefs, true));
    prefs.SetInt("InputSystem", 0);
    EXPECT_TRUE(InputScreen::UsesTouchPlugin(prefs, true));
}

TEST_F(InputTest, TheChosenManagerIsTheOneActiveAndItsInputWaitsForTheBattle) {
    InputConfiguration::Register(host().Scenes());
    GesturesOn gestures;
    gestures.On = false;
    InputScreen::Services services;
    services.GestureSetting = &gestures;
    InputScreen& screen = InputScreen::Build(NewObject("Battle"), services);
    // Build alone activates neither manager, so no input is read before Select.
    EXPECT_FALSE(screen.EditorManager().Object().ActiveSelf());
    EXPECT_FALSE(screen.TouchPluginManager().Object().ActiveSelf());

    InputManager& editor = screen.Select(false);
    EXPECT_EQ(&editor, &screen.EditorManager());
    EXPECT_TRUE(editor.Object().ActiveInHierarchy());
    EXPECT_FALSE(editor.Processors->ActiveInHierarchy()) << "the input is off until the battle is set up";
    editor.Preload();
    // Preloading may take some frames, at most 10 here. The processors come on with its end,
    // without a call to SetInputActive.
    ASSERT_TRUE(runner->StepUntil([&] { return editor.Preloaded(); }, 10));
    EXPECT_TRUE(editor.Processors->ActiveInHierarchy());
    EXPECT_TRUE(editor.TouchInput->Object().ActiveInHierarchy());
    // With gestures off the attack buttons show instead of the marker.
    InputScreen::Controls& controls = screen.EditorControls();
    EXPECT_TRUE(controls.AttackButtons.Shown());
    EXPECT_FALSE(controls.Marker.Shown());
    EXPECT_TRUE(controls.ButtonsStick.Shown());
    EXPECT_FALSE(controls.SkipButton.Shown()) << "no tutorial";

    // The battle switches the input off while it ends, and on again when a rollback revives it.
    editor.SetInputActive(false);
    EXPECT_FALSE(editor.Processors->ActiveInHierarchy());
    EXPECT_FALSE(controls.AttackButtons.Shown());
    editor.SetInputActive(true);
    EXPECT_TRUE(controls.AttackButtons.Shown());

    // A second Select on the same screen switches the first manager off, even though its input had
    // just been turned on again.
    InputManager& plugin = screen.Select(true);
    EXPECT_EQ(&plugin, &screen.TouchPluginManager());
    EXPECT_FALSE(editor.Object().ActiveInHierarchy());
    EXPECT_TRUE(plugin.Object().ActiveInHierarchy());
}

TEST_F(InputTest, OnTheDesktopTheTouchPluginsManagerReadsTheWindowsMouse) {
    LogRecorder log;
    GesturesOn gestures;
    InputScreen::Services services;
    services.GestureSetting = &gestures;
    InputScreen& screen = InputScreen::Build(NewObject("Battle"), services);
    auto& manager = static_cast<AndroidInputManager&>(screen.Select(true));
    ASSERT_NE(manager.Plugin, nullptr);
    manager.Initialize(InputConfiguration::PlayerName, 0.0);
    // Press and lift share one stamp taken right after Initialize, so the whole tap falls in tick
    // 0. With a lag of 2 and one tick more it is read at tick 3.
    const double now = host().GetTime().RealtimeSinceStartup();
    host().GetInput().Inject(Engine::MouseButtonChanged{Engine::MouseButton::Left, true, {640, 100}, now});
    host().GetInput().Inject(Engine::MouseButtonChanged{Engine::MouseButton::Left, false, {640, 100}, now});
    runner->Step();
    manager.ProcessInput();
    // Made when the manager started: the lag and one tick later.
    const GameInput input = manager.GetInput(3);
    EXPECT_TRUE(input.Present);
    EXPECT_TRUE(input.AttackRight) << "a click high on the screen";
    EXPECT_TRUE(log.Containing("plug-in").empty());
}

// The back end's game variables, answered after a frame, or not at all.
struct VarsServer : IGameVarsSource {
    // Left empty, the request still completes, but the caller's reply is not touched.
    std::optional<GameVarsData> Answer;
    int Calls = 0;
    Engine::Task Vars(std::optional<GameVarsData>& reply) override {
        // Counted before the wait, so the number is of requests begun, not of those answered.
        ++Calls;
        co_await Engine::NextFrame();
        if (Answer) {
            reply = *Answer;
        }
    }
};

TEST_F(InputTest, BackEndThresholdsAreHeldToSaneRanges) {
    // The first four values go in, the last four are expected. The limits are 0.01 to 2 cm for a
    // tap, 0.1 to 10 cm for a swipe, 0.05 to 2 s for the tap time and 0.1 to 5 s for the swipe
    // time.
    struct Case {
        float TapCm, SwipeCm, TapTime, SwipeTime;
        float WantTapCm, WantSwipeCm, WantTapTime, WantSwipeTime;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.04f, 1.0f, 0.2f, 1.0f, 0.04f, 1.0f, 0.2f, 1.0f},
        {0.0f, -1.0f, 0.0f, 0.0f, 0.01f, 0.1f, 0.05f, 0.1f},
        {50.0f, 100.0f, 100.0f, 50.0f, 2.0f, 10.0f, 2.0f, 5.0f},
        // Not a finite number: the value the screen had stays.
        {nan, inf, -inf, nan, 0.3f, 1.0f, 0.2f, 1.0f},
    };
    // A new screen for each case: the last row expects the starting values, which the 2 and 10 cm
    // of the row before would otherwise have replaced. Minus infinity is also ignored there, not
    // raised to the lower limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TapCm);
        InputScreen& screen = InputScreen::Build(NewObject("Battle"), {});
        VarsSync& sync = *screen.Object().GetComponent<VarsSync>();
        GameVarsData vars;
        vars.MaxTapDistanceCm = c.TapCm;
        vars.MinSwipeDistanceCm = c.SwipeCm;
        vars.MaxTapTime = c.TapTime;
        vars.MaxSwipeTime = c.SwipeTime;
        sync.Apply(vars);
        EXPECT_FLOAT_EQ(screen.MaxTapDistance.ValueInCm, c.WantTapCm);
        EXPECT_FLOAT_EQ(screen.MinSwipeDistance.ValueInCm, c.WantSwipeCm);
        EXPECT_FLOAT_EQ(screen.MaxTapTime.Value(), c.WantTapTime);
        EXPECT_FLOAT_EQ(screen.MaxSwipeTime.Value(), c.WantSwipeTime);
        // What the recognizer reads is the same length, in its own unit.
        const TouchInput& touch = *screen.TouchPluginManager().TouchInput;
        EXPECT_FLOAT_EQ(touch.MaxTapDistance.Value(), c.WantTapCm * TouchInput::GestureUnitsPerCm);
        // The shortest time allowed, 0.1 s, is 6 frames at 60 a second.
        EXPECT_GE(touch.MaxSwipeFrames(), 6);
    }
}

TEST_F(InputTest, TheThresholdsFollowTheBackEndEverySecondWhileSyncIsOn) {
    LogRecorder log;
    VarsServer server;
    InputScreen::Services services;
    services.Vars = &server;
    InputScreen& screen = InputScreen::Build(NewObject("Battle"), services);
    VarsSync& sync = *screen.Object().GetComponent<VarsSync>();
    runner->Step(2);
    EXPECT_EQ(server.Calls, 1);
    EXPECT_FLOAT_EQ(screen.MaxTapDistance.ValueInCm, 0.3f) << "no reply changes nothing";

    GameVarsData vars;
    vars.MaxTapDistanceCm = 0.5f;
    // Below the range, so it is raised to 0.1 s and logged, while the tap distance of 0.5 cm
    // passes unchanged.
    vars.MaxSwipeTime = 0.0f;
    server.Answer = vars;
    runner->Step(5);
    EXPECT_EQ(server.Calls, 1) << "a second of real time between requests";
    // After 7 frames there was still one request. By frame 14 the second has gone out and its
    // reply, a frame later, has been applied.
    runner->Step(7);
    EXPECT_EQ(server.Calls, 2);
    EXPECT_FLOAT_EQ(screen.MaxTapDistance.ValueInCm, 0.5f);
    EXPECT_FLOAT_EQ(screen.MaxSwipeTime.Value(), 0.1f);
    EXPECT_EQ(log.Containing("max_swipe_time").size(), 1u);

    sync.Sync = false;
    // Over twice the 14 frames that brought two requests, so an unchanged count means the polling
    // has stopped.
    runner->Step(30);
    EXPECT_EQ(server.Calls, 2);
}

}  // namespace
}  // namespace Velmor::Testing
