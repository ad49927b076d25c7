/*
 * Feeds timed touch, mouse and finger input through the Android and desktop paths and checks what
 * comes out. On the Android path a bridge releases the events that are due by a clock the test
 * owns, and a manager passes them to its source, which announces samples through OnInputUpdate.
 * The desktop plug-in turns window input into the same down, move and up events for a receiver.
 * Injected input takes effect through the runner, so a Step comes between Inject and the checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Time.h"
#include "match/input/AndroidTouchInput.h"
#include "match/input/EditorTouchInput.h"
#include "platform/EngineTouchPlugin.h"
#include "tests/match/TouchPluginFixture.h"

namespace Velmor::Testing {
namespace {

using Platform::TouchEvent;

// Counts what the source hands its manager after each event.
class CountingManager : public AndroidInputManager {
public:
    // Notes the time in seconds before forwarding to the base class, so the manager's own work
    // after an event still takes place.
    void AfterProcessingInput(double time) override {
        Times.push_back(time);
        AndroidInputManager::AfterProcessingInput(time);
    }
    std::vector<double> Times;
};

TEST_F(InputTest, ThePluginsEventsAreProcessedInTheirOrderWithScreenHeightMinusY) {
    // The height set here is what the later flip of y relies on: a touch at y 100 becomes 1920 -
    // 100 = 1820. The Step lets the new size take effect before any touch is processed.
    host().GetInput().Inject(Engine::ScreenChanged{1080, 1920, UnitDpi()});
    runner->Step();
    // Milliseconds, captured by reference in the bridge's clock below, so assigning to it later
    // makes further events due.
    std::int64_t now = 5000;
    // Queued out of order by the plug-in: processed oldest first.
    AndroidInputPlugin bridge(std::make_unique<Platform::ScriptedTouchPlugin>(
        std::vector<TouchEvent>{{TouchEvent::Move, 40, 100, 4020},
                                {TouchEvent::Down, 20, 100, 4000},
                                {TouchEvent::Up, 60, 100, 4030},
                                {TouchEvent::Move, 50, 100, 4025},
                                {TouchEvent::Down, 0, 0, 6000}},
        [&] { return now; }));
    Engine::SceneObject& root = NewObject("Touch");
    // The object stays inactive while the manager's two pointers are set, so activation finds the
    // source and the bridge already in place.
    root.SetActive(false);
    auto& source = root.CreateChild("Touch Input").AddComponent<AndroidTouchInput>();
    auto& manager = root.AddComponent<CountingManager>();
    manager.TouchInput = &source;
    manager.Plugin = &bridge;
    root.SetActive(true);
    std::vector<ProcessedInput> seen;
    source.OnInputUpdate.Add([&](const ProcessedInput& input) { seen.push_back(input); });
    int before = 0;
    source.BeforeInputUpdate.Add([&] { ++before; });

    manager.ProcessInput();
    // The plug-in's milliseconds arrive as seconds, sorted: 4000, 4020, 4025 and 4030 become 4.0
    // to 4.03. The event of 6000 lies past the clock's 5000 and is held back.
    EXPECT_EQ(manager.Times, (std::vector<double>{4.0, 4.02, 4.025, 4.03}));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].Origin, (Vector2{20, 1820}));
    // Measured from where the touch went down, not from the previous sample: 50 - 20 = 30, where
    // the step from the move before would be 10.
    EXPECT_EQ(seen[2].TotalDiff, (Vector2{30, 0}));
    EXPECT_TRUE(seen[2].Holding);
    EXPECT_FALSE(seen[3].Holding);
    EXPECT_FALSE(source.HasTouch());
    EXPECT_TRUE(source.Ring().Empty());
    EXPECT_EQ(before, 0) << "the plug-in's source announces each event alone";

    // The bridge keeps the plug-in's own units: milliseconds, and y counted as it came in, so 100
    // here and not 1820.
    EXPECT_EQ(bridge.GetLastTouchTime(), 4030);
    EXPECT_EQ(bridge.GetLastXAndY(), "60,100");
    // Fits the oldest event: the clock's 5000 less its 4000. The later events lag less, such as
    // 5000 - 4030 = 970.
    EXPECT_EQ(bridge.GetLargestDiff(), 1000);
    bridge.ResetLargestDiff();
    EXPECT_EQ(bridge.GetLargestDiff(), 0);
    manager.ProcessInput();
    EXPECT_EQ(seen.size(), 4u) << "the event of 6000 ms is not due yet";
    // The waiting event falls due exactly when the clock reaches its time, so the bound is
    // inclusive.
    now = 6000;
    manager.ProcessInput();
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_TRUE(source.HasTouch());
}

// On the desktop the plug-in follows the game window's input: the mouse, or one finger.
TEST_F(InputTest, TheDesktopPluginReportsOneFingerWithTheTimeItMoved) {
    Engine::Input& input = host().GetInput();
    std::vector<TouchEvent> reported;
    struct Receiver : Platform::ITouchReceiver {
        std::vector<TouchEvent>* Out;
        // Arguments are stored as they come, so the comparison below sees the plug-in's raw type,
        // position and time.
        void FillInput(std::int32_t type, float x, float y, std::int64_t time) override {
            Out->push_back({type, x, y, time});
        }
    } receiver;
    receiver.Out = &reported;
    Platform::EngineTouchPlugin plugin(input, host().GetTime());
    plugin.RegisterReceiver(&receiver);

    // Moving the mouse with no button down reports nothing, which is why the expected list starts
    // with the press.
    input.Inject(Engine::MouseMoved{{5, 5}, 1.0});
    input.Inject(Engine::MouseButtonChanged{Engine::MouseButton::Left, true, {10, 20}, 1.0});
    input.Inject(Engine::MouseMoved{{15, 20}, 1.25});
    // The right button adds no event and does not end the touch that the left button holds.
    input.Inject(Engine::MouseButtonChanged{Engine::MouseButton::Right, true, {15, 20}, 1.3});
    input.Inject(Engine::MouseButtonChanged{Engine::MouseButton::Left, false, {15, 25}, 1.5});
    // A finger, a second one that is not followed, and a cancel that lifts the first.
    input.Inject(Engine::FingerEvent{Engine::FingerAction::Down, 7, {100, 100}, 2.0});
    input.Inject(Engine::FingerEvent{Engine::FingerAction::Down, 8, {300, 300}, 2.0});
    input.Inject(Engine::FingerEvent{Engine::FingerAction::Move, 8, {310, 300}, 2.1});
    // A cancel is reported as an Up at the position the cancel carries, so y is 110 and not the
    // 100 of the press.
    input.Inject(Engine::FingerEvent{Engine::FingerAction::Cancel, 7, {100, 110}, 2.2});
    // Then one held when the window loses focus.
    input.Inject(Engine::FingerEvent{Engine::FingerAction::Down, 9, {50, 50}, 3.0});
    // Losing focus carries no position, so the held finger is lifted where it was last seen,
    // 50,50, at 3.5 s = 3500 ms.
    input.Inject(Engine::FocusLost{3.5});
    runner->Step();
    plugin.ReceiveInput();
    // Seconds become milliseconds and y is not flipped. Nothing from finger 8 appears, since
    // finger 7 was already being followed.
    EXPECT_EQ(reported, (std::vector<TouchEvent>{{TouchEvent::Down, 10, 20, 1000},
                                                 {TouchEvent::Move, 15, 20, 1250},
                                                 {TouchEvent::Up, 15, 25, 1500},
                                                 {TouchEvent::Down, 100, 100, 2000},
                                                 {TouchEvent::Up, 100, 110, 2200},
                                                 {TouchEvent::Down, 50, 50, 3000},
                                                 {TouchEvent::Up, 50, 50, 3500}}));
    // The time base is the real time since startup, cut to whole milliseconds by the cast.
    EXPECT_EQ(plugin.GetTimeBase(),
              static_cast<std::int64_t>(host().GetTime().RealtimeSinceStartup() * 1000));
}

TEST_F(InputTest, TheDesktopSourceFollowsTheMouseWhereItIsNoTouch) {
    Engine::Input& input = host().GetInput();
    // With this off the mouse does not show up as a touch, so the source has to read the mouse
    // itself.
    input.MouseAsTouch = false;
    Engine::SceneObject& object = NewObject("Touch");
    auto& source = object.AddComponent<EditorTouchInput>();
    std::vector<ProcessedInput> seen;
    source.OnInputUpdate.Add([&](const ProcessedInput& sample) { seen.push_back(sample); });

    input.Inject(Engine::MouseButtonChanged{Engine::MouseButton::Left, true, {100, 700}, 0.0});
    runner->Step();
    // The press processes a beginning and a move, and announces the move.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].Holding);
    // The y axis is flipped here too: 700 from one edge is 20 from the other, on a screen 720
    // high.
    EXPECT_EQ(seen[0].Origin, (Vector2{100, 20}));
    EXPECT_EQ(source.Ring().Length(), 1);
    input.Inject(Engine::MouseMoved{{160, 700}, 0.0});
    runner->Step();
    // The distance from the press, 160 - 100 = 60, with the unchanged y giving 0.
    EXPECT_EQ(seen.back().TotalDiff, (Vector2{60, 0}));
    input.Inject(Engine::MouseButtonChanged{Engine::MouseButton::Left, false, {160, 700}, 0.0});
    runner->Step();
    EXPECT_FALSE(seen.back().Holding);
    runner->Step();
    // The press, the move and the release each announced one sample; the last frame adds none.
    EXPECT_EQ(seen.size(), 3u) << "nothing to announce without a touch";
}

// A touch the system takes away ends the guard it held, instead of keeping it on until the next touch.
TEST_F(InputTest, ACancelledTouchEndsItsGesture) {
    Engine::Input& input = host().GetInput();
    Engine::SceneObject& object = NewObject("Touch");
    auto& source = object.AddComponent<EditorTouchInput>();
    std::vector<ProcessedInput> seen;
    source.OnInputUpdate.Add([&](const ProcessedInput& sample) { seen.push_back(sample); });
    input.Inject(Engine::FingerEvent{Engine::FingerAction::Down, 3, {400, 400}, 0.0});
    runner->Step();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].Holding);
    input.Inject(Engine::FingerEvent{Engine::FingerAction::Cancel, 3, {400, 400}, 0.0});
    // Three frames instead of one, so an ending announced again on a later frame would break the
    // count of 2.
    runner->Step(3);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].Holding);
    // The finger went down and ended at the same point, so movement cannot be what rules out the
    // tap; the cancel has to.
    EXPECT_FALSE(seen[1].Tapped) << "a cancelled touch is no tap";
}

}  // namespace
}  // namespace Velmor::Testing
