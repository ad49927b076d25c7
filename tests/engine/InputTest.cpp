/*
 * Feeds raw events into an input object and checks the state that the next frame start publishes.
 * Events are queued with Inject and take effect at BeginFrame, so a test alternates the two and
 * reads touches, keys, buttons and text in between. Much of the checking concerns events that
 * share a frame: moves merge into one, while a press and release must both stay visible. No host
 * or window is involved, and times are plain numbers carried by the events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"

namespace Velmor::Engine::Testing {
namespace {

// The part of a touch that the tests compare. The defaulted equality lets whole vectors be
// matched, order included, and the coordinates used are small whole numbers that a float holds
// exactly.
struct Seen {
    int FingerId;
    TouchPhase Phase;
    float X;
    float Y;
    bool operator==(const Seen&) const = default;
};

// Advances the input by one frame and copies out its touches. It is not a plain getter: a second
// call without new events moves the phases on, for example from Began to Stationary or from Ended
// to gone.
std::vector<Seen> Frame(Input& input) {
    input.BeginFrame();
    std::vector<Seen> seen;
    for (const Touch& touch : input.Touches()) {
        seen.push_back({touch.FingerId, touch.Phase, touch.Position.x, touch.Position.y});
    }
    return seen;
}

FingerEvent Finger(FingerAction action, std::int64_t device, float x, float y, double time = 0.0) {
    return FingerEvent{action, device, {x, y}, time};
}

TEST(InputTest, AFingerGoesThroughEveryPhaseOnceAFrame) {
    Input input;
    input.Inject(Finger(FingerAction::Down, 77, 10, 20, 1.0));
    EXPECT_EQ(Frame(input), (std::vector<Seen>{{0, TouchPhase::Began, 10, 20}}));
    input.Inject(Finger(FingerAction::Move, 77, 15, 20, 1.1));
    // Both moves fall into one frame, so one Moved touch results, with the last position and time.
    // Its delta spans the whole frame: 18 - 10 = 8 across and 24 - 20 = 4 down.
    input.Inject(Finger(FingerAction::Move, 77, 18, 24, 1.2));
    EXPECT_EQ(Frame(input), (std::vector<Seen>{{0, TouchPhase::Moved, 18, 24}}));
    EXPECT_FLOAT_EQ(input.Touches()[0].DeltaPosition.x, 8.0f);
    EXPECT_FLOAT_EQ(input.Touches()[0].DeltaPosition.y, 4.0f);
    EXPECT_DOUBLE_EQ(input.Touches()[0].Time, 1.2);
    EXPECT_DOUBLE_EQ(input.Touches()[0].StartTime, 1.0);
    // With no event in between, a held finger is still reported, now as Stationary and with its
    // delta back at zero.
    EXPECT_EQ(Frame(input), (std::vector<Seen>{{0, TouchPhase::Stationary, 18, 24}}));
    EXPECT_FLOAT_EQ(input.Touches()[0].DeltaPosition.x, 0.0f);
    input.Inject(Finger(FingerAction::Up, 77, 18, 24));
    EXPECT_EQ(Frame(input), (std::vector<Seen>{{0, TouchPhase::Ended, 18, 24}}));
    EXPECT_TRUE(Frame(input).empty());
}

TEST(InputTest, ATapShorterThanAFrameShowsBeganThenEnded) {
    Input input;
    input.Inject(Finger(FingerAction::Down, 5, 1, 1));
    input.Inject(Finger(FingerAction::Move, 5, 3, 1));
    // Down, move and up all come before the first frame. Began is shown with the final position
    // (4, 1), and Ended is held back one frame so that code watching for either phase sees both.
    input.Inject(Finger(FingerAction::Up, 5, 4, 1));
    EXPECT_EQ(Frame(input), (std::vector<Seen>{{0, TouchPhase::Began, 4, 1}}));
    EXPECT_EQ(Frame(input), (std::vector<Seen>{{0, TouchPhase::Ended, 4, 1}}));
    EXPECT_TRUE(Frame(input).empty());
}

TEST(InputTest, FingerIdsAreTheLowestFreeAndAreReused) {
    Input input;
    input.Inject(Finger(FingerAction::Down, 1000, 0, 0));
    input.Inject(Finger(FingerAction::Down, 2000, 5, 5));
    EXPECT_EQ(Frame(input), (std::vector<Seen>{{0, TouchPhase::Began, 0, 0}, {1, TouchPhase::Began, 5, 5}}));
    input.Inject(Finger(FingerAction::Up, 1000, 0, 0));
    // This frame reports id 0 as Ended. The id is free for another finger after that.
    Frame(input);
    // Device id 3000 receives the freed id 0 and is listed ahead of the older finger, which keeps
    // id 1 for as long as it is down.
    input.Inject(Finger(FingerAction::Down, 3000, 9, 9));
    EXPECT_EQ(Frame(input),
              (std::vector<Seen>{{0, TouchPhase::Began, 9, 9}, {1, TouchPhase::Stationary, 5, 5}}));
    // Events of a finger that is not down are not input.
    input.Inject(Finger(FingerAction::Move, 4000, 1, 1));
    input.Inject(Finger(FingerAction::Up, 4000, 1, 1));
    EXPECT_EQ(Frame(input).size(), 2u);
}

TEST(InputTest, TheLeftMouseButtonIsOneMoreFinger) {
    struct Case {
        const char* Name;
        bool MouseAsTouch;
        MouseButton Button;
        bool MakesTouches;
    };
    for (const Case& c :
         {Case{"left", true, MouseButton::Left, true}, Case{"right", true, MouseButton::Right, false},
          Case{"left, touch off", false, MouseButton::Left, false}}) {
        SCOPED_TRACE(c.Name);
        Input input;
        input.MouseAsTouch = c.MouseAsTouch;
        // A real finger stays down throughout and holds id 0, so a touch made by the mouse has to
        // appear as id 1 and must not disturb it.
        input.Inject(Finger(FingerAction::Down, 9, 50, 50));
        input.Inject(MouseMoved{{10, 10}, 0.0});
        // The mouse moving with no button held is no touch.
        EXPECT_EQ(Frame(input).size(), 1u);
        input.Inject(MouseButtonChanged{c.Button, true, {10, 10}, 0.1});
        // The touches are stored here and compared further down because the button checks depend
        // on the current frame, and the expected touches differ by case.
        const auto pressed = Frame(input);
        EXPECT_TRUE(input.GetMouseButtonDown(c.Button));
        EXPECT_TRUE(input.GetMouseButton(c.Button));
        input.Inject(MouseMoved{{30, 12}, 0.2});
        const auto dragged = Frame(input);
        EXPECT_FALSE(input.GetMouseButtonDown(c.Button));
        // The release carries a position of its own. The ended touch and the mouse position both
        // take it, x = 31, instead of staying at the last move, x = 30.
        input.Inject(MouseButtonChanged{c.Button, false, {31, 12}, 0.3});
        const auto released = Frame(input);
        EXPECT_TRUE(input.GetMouseButtonUp(c.Button));
        EXPECT_FALSE(input.GetMouseButton(c.Button));
        const auto after = Frame(input);
        if (c.MakesTouches) {
            EXPECT_EQ(pressed, (std::vector<Seen>{{0, TouchPhase::Stationary, 50, 50},
                                                  {1, TouchPhase::Began, 10, 10}}));
            EXPECT_EQ(dragged, (std::vector<Seen>{{0, TouchPhase::Stationary, 50, 50},
                                                  {1, TouchPhase::Moved, 30, 12}}));
            EXPECT_EQ(released, (std::vector<Seen>{{0, TouchPhase::Stationary, 50, 50},
                                                   {1, TouchPhase::Ended, 31, 12}}));
        } else {
            EXPECT_EQ(pressed.size(), 1u);
            EXPECT_EQ(dragged.size(), 1u);
            EXPECT_EQ(released.size(), 1u);
        }
        // The mouse touch is gone one frame after it ended, which leaves the real finger in all
        // three cases.
        EXPECT_EQ(after.size(), 1u);
        EXPECT_TRUE(input.MousePresent());
        EXPECT_FLOAT_EQ(input.MousePosition().x, 31.0f);
    }
}

TEST(InputTest, KeysAndButtonsShorterThanAFrameAreBothDownAndUp) {
    Input input;
    input.Inject(KeyChanged{Key::Space, true, false});
    input.Inject(KeyChanged{Key::Space, false, false});
    input.Inject(MouseButtonChanged{MouseButton::Right, true, {0, 0}, 0.0});
    input.Inject(MouseButtonChanged{MouseButton::Right, false, {0, 0}, 0.0});
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    // Down and up report what happened during the frame, while GetKey reports the state at its
    // end, so it is already false here.
    EXPECT_FALSE(input.GetKey(Key::Space));
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Right));
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Right));
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::Space));
    EXPECT_FALSE(input.GetKeyUp(Key::Space));
}

TEST(InputTest, HeldKeysRepeatNoPressAndTypedTextLastsOneFrame) {
    Input input;
    input.Inject(KeyChanged{Key::A, true, false});
    input.Inject(TextTyped{"a"});
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::A));
    EXPECT_TRUE(input.AnyKeyDown());
    // A further press of a key that is already held, with the last field set, keeps GetKey true
    // but does not raise GetKeyDown again.
    input.Inject(KeyChanged{Key::A, true, true});
    input.Inject(TextTyped{"a"});
    // Text events of one frame are joined in the order they came, and the escaped bytes must come
    // out unchanged.
    input.Inject(TextTyped{"\xd7\xa9"});
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::A));
    EXPECT_TRUE(input.GetKey(Key::A));
    EXPECT_EQ(input.TextInput(), "a\xd7\xa9");
    input.BeginFrame();
    EXPECT_EQ(input.TextInput(), "");
    EXPECT_TRUE(input.GetKey(Key::A));
}

TEST(InputTest, LosingFocusLetsGoOfEverything) {
    Input input;
    input.Inject(KeyChanged{Key::W, true, false});
    input.Inject(Finger(FingerAction::Down, 1, 5, 5));
    input.Inject(MouseButtonChanged{MouseButton::Left, true, {20, 20}, 0.0});
    input.BeginFrame();
    // Injected after BeginFrame, so this press shares a frame with the focus loss, unlike finger 1
    // and the mouse, which have already shown their Began.
    input.Inject(Finger(FingerAction::Down, 2, 7, 7));
    input.Inject(FocusLost{3.0});
    const auto canceled = Frame(input);
    // The finger that went down in this very frame shows its Began first.
    EXPECT_EQ(canceled, (std::vector<Seen>{{0, TouchPhase::Canceled, 5, 5},
                                           {1, TouchPhase::Canceled, 20, 20},
                                           {2, TouchPhase::Began, 7, 7}}));
    EXPECT_TRUE(input.GetKeyUp(Key::W));
    EXPECT_FALSE(input.GetKey(Key::W));
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
    // The cancel of the late finger was held back by one frame. It keeps id 2 although ids 0 and 1
    // have been freed.
    EXPECT_EQ(Frame(input), (std::vector<Seen>{{2, TouchPhase::Canceled, 7, 7}}));
    EXPECT_TRUE(Frame(input).empty());
}

TEST(InputTest, ScreenSizeAndDpiIgnoreNonsense) {
    Input input;
    input.Inject(ScreenChanged{800, 600, 144.0f});
    input.BeginFrame();
    EXPECT_EQ(input.ScreenWidth(), 800);
    EXPECT_EQ(input.ScreenHeight(), 600);
    EXPECT_FLOAT_EQ(input.ScreenDpi(), 144.0f);
    // Zero and negative values are dropped, and the last good size and density stay in force.
    input.Inject(ScreenChanged{0, -5, -1.0f});
    input.BeginFrame();
    EXPECT_EQ(input.ScreenWidth(), 800);
    EXPECT_EQ(input.ScreenHeight(), 600);
    EXPECT_FLOAT_EQ(input.ScreenDpi(), 144.0f);
}

}  // namespace
}  // namespace Velmor::Engine::Testing
