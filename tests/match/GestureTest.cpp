/*
 * Feeds made-up touch samples through the gesture recognizer and the input processors, then checks
 * both the processed sample and the calls recorded by the manager. A rig is built on a scene
 * object, processors are added and wired to settings and controls, and Activate is called before
 * the touches begin. Samples follow a finger's life: Began, then Moved, then Ended or Canceled.
 * Recorded calls carry a name, a time and one or two values, so the expected lists check order and
 * timing as well as content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "match/input/MeasureVariable.h"
#include "match/input/processors/CenterShieldInputProcessor.h"
#include "match/input/processors/DPadMovementInputProcessor.h"
#include "match/input/processors/SkipTutorialInputProcessor.h"
#include "match/input/processors/SwipeInputProcessor.h"
#include "match/input/processors/TapAttackInputProcessor.h"
#include "match/input/processors/UMovementInputProcessor.h"
#include "tests/match/InputFixture.h"

namespace Velmor::Testing {
namespace {

using Phase = TouchInput::Phase;
using Call = RecordingManager::Call;

// The processors keep a pointer to this switch, so each test declares it before the rig, and C++
// then destroys the rig first.
struct Setting : IGestureSetting {
    bool On = true;
    bool ControlWithGestures() const override { return On; }
};

// A straight stroke from `from` by `step` pixels `steps` times, then lifted.
ProcessedInput Stroke(GestureRig& rig, Vector2 from, Vector2 step, int steps, double time = 1.0) {
    // A stroke makes steps + 2 samples, all with the same time: the touch down, one per step, and
    // the lift, which repeats the last position. Four steps of 40 pixels give six samples and 160
    // pixels of travel.
    rig.Sample(time, from, Phase::Began);
    Vector2 at = from;
    for (int i = 0; i < steps; ++i) {
        at = at + step;
        rig.Sample(time, at, Phase::Moved);
    }
    return rig.Sample(time, at, Phase::Ended);
}

// Runs one stroke per direction on a fresh rig. The expected angles grow clockwise and each lies
// in the middle of a quarter turn: right is 45 (between 0 and 90), down 135, left 225 and up 315.
// Screen y grows upwards, so a step of {0, 40} is the forward dash.
TEST_F(InputTest, AStraightSwipeDashesItsWayForOneSample) {
    struct Case {
        Vector2 Step;
        float Angle;
        PlayerAction Dash;
    };
    const Case cases[] = {{{40, 0}, 45.0f, PlayerAction::DashRight},
                          {{0, 40}, 315.0f, PlayerAction::DashForward},
                          {{-40, 0}, 225.0f, PlayerAction::DashLeft},
                          {{0, -40}, 135.0f, PlayerAction::DashBackward}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Angle);
        Setting gestures;
        GestureRig rig(NewObject("Swipe"));
        rig.Add<SwipeInputProcessor>().GestureSetting = &gestures;
        rig.Activate();
        const ProcessedInput swipe = Stroke(rig, {600, 300}, c.Step, 4);
        EXPECT_TRUE(swipe.Swipped);
        EXPECT_FALSE(swipe.Tapped);
        EXPECT_NEAR(swipe.SwipeAngle, c.Angle, 1e-3f);
        // The dash is cleared by the next sample, whatever that sample is. Without this new touch
        // the None call would not be recorded, and the list below would hold the dash alone.
        rig.Sample(2.0, {10, 10}, Phase::Began);
        EXPECT_EQ(rig.Manager->Of("MoveAction"),
                  (std::vector<Call>{{"MoveAction", 1.0, float(c.Dash)},
                                     {"MoveAction", 2.0, float(PlayerAction::None)}}));
    }
}

// Checks three limits of a swipe on one rig: how sharply it bends, how many samples it spans and
// how far it goes.
TEST_F(InputTest, ABentOrTooLongStrokeIsNoSwipe) {
    GestureRig rig(NewObject("Recognizer"));
    // Each segment longer than the tap distance may turn by less than 45 degrees.
    auto bent = [&](float degrees) {
        const float r = degrees * std::numbers::pi_v<float> / 180.0f;
        rig.Sample(1.0, {500, 300}, Phase::Began);
        rig.Sample(1.0, {560, 300}, Phase::Moved);
        rig.Sample(1.0, {620, 300}, Phase::Moved);
        // The stroke runs level for two segments of 60 pixels, then turns once and keeps the new
        // heading for two more. At 90 degrees the points after the turn are (620, 360) and (620,
        // 420). The last one arrives with the lift, so the Ended sample adds a segment here,
        // unlike in Stroke.
        const Vector2 turned{620 + 60 * std::cos(r), 300 + 60 * std::sin(r)};
        rig.Sample(1.0, turned, Phase::Moved);
        return rig.Sample(1.0, turned + Vector2{60 * std::cos(r), 60 * std::sin(r)}, Phase::Ended).Swipped;
    };
    EXPECT_TRUE(bent(30.0f));
    EXPECT_TRUE(bent(44.0f));
    // 44 and 46 degrees close in on the 45 degree limit from both sides.
    EXPECT_FALSE(bent(46.0f));
    EXPECT_FALSE(bent(90.0f));

    // The ring holds MaxSwipeTime of frames: a stroke of more samples has wrapped it.
    rig.Touch->MaxSwipeTime.ConstantValue = 0.1f;
    // 0.1 s gives 6 frames, which is 60 a second. The checks below only make sense with this ring
    // size, hence the ASSERT.
    ASSERT_EQ(rig.Touch->MaxSwipeFrames(), 6);
    // Four steps make 6 samples and fit the ring; six steps make 8 and overrun it, though that
    // stroke is longer and just as straight.
    EXPECT_TRUE(Stroke(rig, {100, 100}, {50, 0}, 4).Swipped);
    EXPECT_FALSE(Stroke(rig, {100, 100}, {50, 0}, 6).Swipped);
    // A stroke no longer than the swipe distance is none either.
    EXPECT_FALSE(Stroke(rig, {100, 100}, {50, 0}, 2).Swipped);
}

TEST_F(InputTest, ATapIsShortInDistanceAndTime) {
    GestureRig rig(NewObject("Recognizer"));
    // With frames of 0.1 s, this limit falls between two frames (0.2 s) and three (0.3 s).
    rig.Touch->MaxTapTime.ConstantValue = 0.25f;
    rig.Sample(1.0, {300, 300}, Phase::Began);
    rig.Sample(1.0, {309, 300}, Phase::Moved);
    EXPECT_TRUE(rig.Sample(1.0, {305, 300}, Phase::Ended).Tapped);

    rig.Sample(1.0, {300, 300}, Phase::Began);
    // The finger returns to its start before lifting, so only the farthest distance reached, 11
    // pixels, can rule the tap out. The gesture above reached 9 and passed.
    rig.Sample(1.0, {311, 300}, Phase::Moved);
    EXPECT_FALSE(rig.Sample(1.0, {300, 300}, Phase::Ended).Tapped) << "went further than the tap distance";

    // The engine's frames are 0.1 s long here.
    rig.Sample(1.0, {300, 300}, Phase::Began);
    // The samples all carry time 1.0, so the length of the hold comes from the engine's frames and
    // not from the sample's time.
    runner->Step(2);
    EXPECT_TRUE(rig.Sample(1.0, {300, 300}, Phase::Ended).Tapped);
    rig.Sample(1.0, {300, 300}, Phase::Began);
    runner->Step(3);
    EXPECT_FALSE(rig.Sample(1.0, {300, 300}, Phase::Ended).Tapped) << "held longer than the tap time";

    // Taken away by the system: the gesture ends as nothing.
    rig.Sample(1.0, {300, 300}, Phase::Began);
    // Lifted like this, without moving or waiting, the touch would be a tap; the Canceled phase
    // alone prevents it. The ring must be empty too, so that no old sample is left in it.
    const ProcessedInput canceled = rig.Sample(1.0, {300, 300}, Phase::Canceled);
    EXPECT_FALSE(canceled.Holding);
    EXPECT_FALSE(canceled.Tapped);
    EXPECT_TRUE(rig.Touch->Ring().Empty());
}

// Pins the exact text. The move of (30, 40) gives a distance of 50, the two differences agree
// because there was only one move, and the time is that of the latest sample, not of the touch
// down.
TEST_F(InputTest, ASampleReadsAsText) {
    GestureRig rig(NewObject("Recognizer"));
    rig.Sample(1.5, {100, 200}, Phase::Began);
    EXPECT_EQ(
        rig.Sample(2.5, {130, 240}, Phase::Moved).ToString(),
        "Time: 2.5, Origin: (100, 200), Tapped: false, Holding: true, MaxDistance: 50, LastDiff: (30, 40), "
        "TotalDiff: (30, 40), Swipped: false, SwipeAngle: 0");
}

// A gesture means the same on every screen: a centimetre of finger travel is a centimetre of
// threshold, whatever the screen's dpi.
TEST_F(InputTest, ThresholdsAndTouchesMeetInOneUnitOnEveryScreen) {
    // A dpi of 0 falls back to 160: 160 / 2.54 = 62.99.
    EXPECT_FLOAT_EQ(TouchInput::ScreenPixelsPerCm(0.0f), 62.992126f);
    EXPECT_FLOAT_EQ(TouchInput::ScreenPixelsPerCm(254.0f), 100.0f);

    MeasureVariable oneCm;
    oneCm.SetValueInCm(1.0f);
    // 188.9764 is 480 / 2.54, checked before this test sets a dpi of its own.
    EXPECT_FLOAT_EQ(oneCm.Value(), 188.9764f);
    EXPECT_FLOAT_EQ(oneCm.ValueInCm, 1.0f);

    for (const float dpi : {96.0f, 254.0f, 480.0f}) {
        SCOPED_TRACE(dpi);
        SetDpi(dpi);
        GestureRig rig(NewObject("Recognizer"));
        rig.Touch->MinSwipeDistance.UseConstant = false;
        rig.Touch->MinSwipeDistance.Variable = &oneCm;
        // Strokes are sized in centimetres and turned into pixels for the current dpi. At 254 dpi
        // a centimetre is 100 pixels, so two steps of 55 make 1.1 cm and pass, while two of 45
        // make 0.9 cm and fail. At 96 dpi the passing stroke is only about 42 pixels long.
        const float pixelsPerCm = dpi / 2.54f;
        EXPECT_TRUE(Stroke(rig, {100, 100}, {pixelsPerCm * 0.55f, 0}, 2).Swipped) << "1.1 cm";
        EXPECT_FALSE(Stroke(rig, {100, 100}, {pixelsPerCm * 0.45f, 0}, 2).Swipped) << "0.9 cm";
    }
}

// Runs the same touches with gestures on and off. The marker's line at height 360 splits the
// screen: a tap above it attacks right and one below it attacks left. Both taps use x = 640, so
// only the height decides.
TEST_F(InputTest, TapsAttackByTheMarkerAndButtonsAtTheManagersTime) {
    for (const bool gestures : {true, false}) {
        SCOPED_TRACE(gestures);
        Setting setting;
        setting.On = gestures;
        InputControl marker, buttons, left, right;
        marker.SetWorldRect({0, 359}, {1280, 361});
        GestureRig rig(NewObject("Taps"));
        auto& tap = rig.Add<TapAttackInputProcessor>();
        tap.GestureSetting = &setting;
        tap.Marker = &marker;
        tap.Buttons = &buttons;
        tap.LeftButton = &left;
        tap.RightButton = &right;
        auto& swipe = rig.Add<SwipeInputProcessor>();
        swipe.GestureSetting = &setting;
        rig.Activate();
        EXPECT_EQ(buttons.Shown(), !gestures);
        EXPECT_EQ(marker.Shown(), gestures);
        EXPECT_EQ(left.ImageColor(), (InputControl::Color{1, 1, 1, 0.5f}));

        rig.Sample(1.0, {640, 500}, Phase::Began);
        rig.Sample(1.0, {640, 500}, Phase::Ended);
        rig.Sample(2.0, {640, 100}, Phase::Began);
        rig.Sample(2.0, {640, 100}, Phase::Ended);
        Stroke(rig, {100, 100}, {40, 0}, 4, 3.0);
        if (gestures) {
            // Both attacks are reported on every sample, as 1 or 0. The ten entries are two for
            // each tap and six for the swipe; only the lift of the first tap is a right attack,
            // and the swipe never counts as a tap.
            EXPECT_EQ(rig.Manager->Of("AttackRight"), (std::vector<Call>{{"AttackRight", 1.0, 0},
                                                                         {"AttackRight", 1.0, 1},
                                                                         {"AttackRight", 2.0, 0},
                                                                         {"AttackRight", 2.0, 0},
                                                                         {"AttackRight", 3.0, 0},
                                                                         {"AttackRight", 3.0, 0},
                                                                         {"AttackRight", 3.0, 0},
                                                                         {"AttackRight", 3.0, 0},
                                                                         {"AttackRight", 3.0, 0},
                                                                         {"AttackRight", 3.0, 0}}));
            // Index 3 is the fourth sample, the lift of the lower tap.
            EXPECT_EQ(rig.Manager->Of("AttackLeft")[3], (Call{"AttackLeft", 2.0, 1}));
            // Only the dash is there, because no sample follows the swipe to clear it.
            EXPECT_EQ(rig.Manager->Of("MoveAction").size(), 1u);
        } else {
            EXPECT_TRUE(rig.Manager->Calls.empty()) << "with gestures off touches do nothing here";
        }
        // Cleared so that the clicks are compared on their own. They attack in both rounds, even
        // while gestures are on and the buttons are hidden.
        rig.Manager->Calls.clear();
        right.Click();
        left.Click();
        // A click has no touch sample to take a time from, so it carries the manager's time, 7.5.
        EXPECT_EQ(rig.Manager->Calls, (std::vector<Call>{{"AttackRight", 7.5, 1}, {"AttackLeft", 7.5, 1}}));

        // Deactivating must hide the controls in either mode and take the click listener off the
        // button.
        rig.Processors->SetActive(false);
        EXPECT_FALSE(buttons.Shown());
        EXPECT_FALSE(marker.Shown());
        EXPECT_EQ(left.ListenerCount(), 0u);
    }
}

// With gestures on, the guard may start away from the button; with them off, only a touch that
// starts on the button counts. The limit is 50 pixels: a drift of 20 keeps the guard up, one of 60
// drops it at once. The lift reports 0 even when the drift has already dropped the guard.
TEST_F(InputTest, TheGuardHoldsWhileATouchStaysNearItsStart) {
    struct Case {
        bool Gestures;
        Vector2 Start;
        Vector2 Now;
        // Hold set by the held sample; absent when the touch is ignored.
        std::vector<Call> Expected;
    };
    const Case cases[] = {
        {true, {600, 600}, {620, 600}, {{"Hold", 1, 1}, {"Hold", 1, 1}, {"Hold", 2, 0}}},
        {true, {600, 600}, {660, 600}, {{"Hold", 1, 1}, {"Hold", 1, 0}, {"Hold", 2, 0}}},
        {false, {600, 600}, {620, 600}, {}},
        {false, {1150, 210}, {1150, 230}, {{"Hold", 1, 1}, {"Hold", 1, 1}, {"Hold", 2, 0}}},
    };
    for (const Case& c : cases) {
        Setting setting;
        setting.On = c.Gestures;
        InputControl shieldButton;
        shieldButton.SetWorldRect({1130, 190}, {1230, 290});
        GestureRig rig(NewObject("Shield"));
        auto& shield = rig.Add<CenterShieldInputProcessor>();
        shield.GestureSetting = &setting;
        shield.MaxDistance.ConstantValue = 50.0f;
        shield.ShieldButton = &shieldButton;
        rig.Activate();
        rig.Sample(1.0, c.Start, Phase::Began);
        rig.Sample(1.0, c.Now, Phase::Moved);
        rig.Sample(2.0, c.Now, Phase::Ended);
        EXPECT_EQ(rig.Manager->Calls, c.Expected) << c.Gestures << " " << c.Now.x;
    }
}

// Wires the thumb stick and the half-circle attack to one set of controls, so the two processors
// see the same touches. The setting and the controls are declared before Rig, so they outlive the
// processors that point to them; keep that order.
struct PadRig {
    PadRig(Engine::SceneObject& root, bool gestures) : Rig(root) {
        setting.On = gestures;
        Ranged = &Rig.Add<UMovementInputProcessor>();
        Ranged->GestureSetting = &setting;
        Ranged->Button = &rangedButton;
        Pad = &Rig.Add<DPadMovementInputProcessor>();
        Pad->GestureSetting = &setting;
        // The push is the distance over this radius, capped at 1, and is zero inside ZeroDistance.
        // The knob moves by the push times StickRadius: 15 pixels give 0, 60 give 0.6 and a knob
        // offset of 30, and 200 give 1 and an offset of 50. The zero zone cuts off small moves
        // without shifting the scale.
        Pad->Radius.ConstantValue = 100.0f;
        Pad->ZeroDistance.ConstantValue = 20.0f;
        Pad->StickRadius.ConstantValue = 50.0f;
        gesturesStick.SetWorldRect({0, 0}, {200, 200});
        gesturesStick.Children = {&gesturesKnob};
        Pad->GesturesStick = {&gesturesStick, &gesturesKnob};
        Pad->ButtonsStick = {&buttonsStick, &buttonsKnob};
        dash.SetWorldRect({0, 600}, {100, 700});
        buttons.Children = {&dash};
        Pad->Buttons = &buttons;
        Pad->DashForward = &dash;
        Rig.Activate();
    }
    std::vector<Call> Axes() const { return Rig.Manager->Of("Axis2D"); }

    Setting setting;
    InputControl gesturesStick, gesturesKnob, buttonsStick, buttonsKnob, dash, buttons, rangedButton;
    GestureRig Rig;
    UMovementInputProcessor* Ranged;
    DPadMovementInputProcessor* Pad;
};

TEST_F(InputTest, TheThumbStickPushesByHowFarTheTouchMoved) {
    PadRig rig(NewObject("Pad"), true);
    EXPECT_FALSE(rig.gesturesStick.Shown()) << "with gestures on the stick comes with a touch";
    rig.Rig.Sample(1.0, {400, 300}, Phase::Began);
    EXPECT_TRUE(rig.gesturesStick.Shown());
    // The stick is centred on the point where the touch began.
    EXPECT_EQ(rig.gesturesStick.WorldCenter(), (Vector2{400, 300}));
    rig.Rig.Sample(1.1, {415, 300}, Phase::Moved);
    rig.Rig.Sample(1.2, {460, 300}, Phase::Moved);
    EXPECT_NEAR(rig.gesturesKnob.LocalPosition().x, 30.0f, 1e-4f);
    EXPECT_EQ(rig.gesturesKnob.LocalPosition().y, 0.0f);
    rig.Rig.Sample(1.3, {400, 500}, Phase::Moved);
    EXPECT_EQ(rig.gesturesKnob.LocalPosition(), (Vector2{0, 50})) << "never further than all the way";
    rig.Rig.Sample(1.4, {400, 500}, Phase::Ended);
    EXPECT_FALSE(rig.gesturesStick.Shown());
    // Each sample reports the axis once, and the lift reports zero so that the fighter does not
    // keep walking.
    EXPECT_EQ(rig.Axes(), (std::vector<Call>{{"Axis2D", 1.0, 0, 0},
                                             {"Axis2D", 1.1, 0, 0},
                                             {"Axis2D", 1.2, 0.6f, 0},
                                             {"Axis2D", 1.3, 0, 1},
                                             {"Axis2D", 1.4, 0, 0}}));

    // Gestures off: the buttons stick stays, a touch on a button leaves it, the dash buttons dash.
    PadRig buttons(NewObject("Pad"), false);
    EXPECT_TRUE(buttons.buttonsStick.Shown());
    buttons.Rig.Sample(1.0, {50, 650}, Phase::Began);
    // This move of 40 pixels is past the zero distance of 20, so the axis stays silent only
    // because the touch began on the dash button.
    buttons.Rig.Sample(1.1, {90, 650}, Phase::Moved);
    EXPECT_TRUE(buttons.Axes().empty());
    buttons.dash.Click();
    EXPECT_EQ(buttons.Rig.Manager->Of("MoveAction"),
              (std::vector<Call>{{"MoveAction", 7.5, float(PlayerAction::DashForward)}}));
    buttons.Rig.Sample(2.0, {300, 300}, Phase::Began);
    buttons.Rig.Sample(2.1, {300, 360}, Phase::Moved);
    EXPECT_EQ(buttons.Axes().back(), (Call{"Axis2D", 2.1, 0, 0.6f}));
    EXPECT_TRUE(buttons.Rig.Manager->Of("AttackRanged").empty()) << "the half-circle needs gestures";
}

// The stick at `degrees` counter-clockwise from straight up, pushed all the way.
Vector2 At(float degrees) {
    // Angle 90 is (-150, 0), to the left, and 180 is (0, -150), straight down. The length of 150
    // exceeds the pad's radius of 100, so the push is full at any angle.
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    return {-150.0f * std::sin(r), 150.0f * std::cos(r)};
}

// The turn may go either way, but it must begin near straight down, sweep far enough and finish in
// time.
TEST_F(InputTest, AQuickHalfCircleFromDownThrowsTheRangedAttack) {
    struct Case {
        // The stick's angles from straight up, and the time of the last sample.
        std::vector<float> Angles;
        double LastTime;
        bool Fires;
    };
    // From 180, ending at 255 or 105 is a sweep of 75 degrees and fires, while 240 is only 60 and
    // does not. The case from 85 to 160 also sweeps 75 but starts away from down, and the last
    // case turns back. Ending at 1.29 or 1.31 tests the time limit on both sides of 0.3 s.
    const Case cases[] = {
        {{180, 215, 255}, 1.29, true}, {{180, 145, 105}, 1.29, true},  {{180, 215, 255}, 1.31, false},
        {{85, 120, 160}, 1.29, false}, {{180, 215, 240}, 1.29, false}, {{180, 215, 180}, 1.29, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Angles[0] * 1000 + c.Angles[2] + c.LastTime);
        PadRig rig(NewObject("U"), true);
        const Vector2 origin{640, 360};
        rig.Rig.Sample(1.0, origin, Phase::Began);
        double time = 1.0;
        for (std::size_t i = 0; i < c.Angles.size(); ++i) {
            // The first angle shares the touch's time of 1.0, the second comes at 1.1, and the
            // last takes the case's own time.
            time = i + 1 == c.Angles.size() ? c.LastTime : 1.0 + 0.1 * static_cast<double>(i);
            rig.Rig.Sample(time, origin + At(c.Angles[i]), Phase::Moved);
        }
        const auto ranged = rig.Rig.Manager->Of("AttackRanged");
        ASSERT_FALSE(ranged.empty());
        EXPECT_EQ(ranged.back(), (Call{"AttackRanged", c.LastTime, c.Fires ? 1.0f : 0.0f}));
        // Counting over the whole gesture catches an attack fired too early or twice, which the
        // check of the last call alone would miss.
        int fired = 0;
        for (const Call& call : ranged) {
            fired += call.X == 1.0f ? 1 : 0;
        }
        EXPECT_EQ(fired, c.Fires ? 1 : 0);
    }
}

// Keeps each requested step in order, so a second jump would show up as an extra entry.
struct Tutorial : ITutorialSteps {
    bool In = true;
    int Battle = FirstBattle;
    std::vector<int> Steps;
    bool InTutorial() const override { return In; }
    int CurrentBattle() const override { return Battle; }
    void GoToStep(int step) override { Steps.push_back(step); }
};

TEST_F(InputTest, TheSkipButtonJumpsOutOfTheFirstTwoTutorialBattles) {
    struct Case {
        bool In;
        int Battle;
        bool Shown;
        std::vector<int> Steps;
    };
    // The button appears only inside the tutorial and only in its first two battles, and each of
    // those has its own step to jump to.
    const Case cases[] = {{true, ITutorialSteps::FirstBattle, true, {29}},
                          {true, ITutorialSteps::SecondBattle, true, {30}},
                          {true, ITutorialSteps::ThirdBattle, false, {}},
                          {false, ITutorialSteps::FirstBattle, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Battle);
        Tutorial tutorial;
        tutorial.In = c.In;
        tutorial.Battle = c.Battle;
        InputControl button;
        button.SetWorldRect({1160, 620}, {1240, 700});
        GestureRig rig(NewObject("Skip"));
        auto& skip = rig.Add<SkipTutorialInputProcessor>();
        skip.SkipButton = &button;
        skip.Tutorial = &tutorial;
        rig.Activate();
        EXPECT_EQ(button.Shown(), c.Shown);
        // A tap beside the button, then on it, then on it again.
        for (const Vector2 at : {Vector2{1100, 650}, Vector2{1200, 650}, Vector2{1200, 650}}) {
            // The button spans x from 1160 to 1240, so the tap at 1100 misses it. The first tap at
            // 1200 jumps and hides the button, and the repeat must add nothing, which is why a
            // single step is expected after three taps.
            rig.Sample(1.0, at, Phase::Began);
            rig.Sample(1.0, at, Phase::Ended);
        }
        EXPECT_EQ(tutorial.Steps, c.Steps);
        EXPECT_FALSE(button.Shown());
    }
}

}  // namespace
}  // namespace Velmor::Testing
