/*
 * Feeds hand-made SDL events to SdlInput and checks what the engine's Input reports after
 * BeginFrame. Events fed between two BeginFrame calls belong to one frame, so each test feeds
 * first, begins the frame and only then reads. Mouse and touch screen both end up as touches in
 * window pixels, while keys and typed text travel separately. No window is opened.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/window/SdlInput.h"

namespace Velmor::Engine::Testing {
namespace {

// SDL_Event is a union, so only the member that goes with the type may be filled: motion and
// button events lay out their fields differently. A which of SDL_TOUCH_MOUSEID marks a mouse event
// that SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.which = which;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.which = which;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
    }
    return event;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
SDL_Event FingerAt(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

TEST(SdlInputTest, MouseEventsBecomeOneFingerWithTheRightPhases) {
    Input input;
    struct Step {
        std::vector<SDL_Event> Events;
        TouchPhase Phase;
        float X;
        float Y;
    };
    // Each step is one frame. The first has a motion before the press and must begin at the press,
    // (10, 20); the third has no events and must keep the finger where it was, as stationary.
    const Step steps[] = {
        {{Mouse(SDL_MOUSEMOTION, 5, 5), Mouse(SDL_MOUSEBUTTONDOWN, 10, 20)}, TouchPhase::Began, 10, 20},
        {{Mouse(SDL_MOUSEMOTION, 14, 22)}, TouchPhase::Moved, 14, 22},
        {{}, TouchPhase::Stationary, 14, 22},
        {{Mouse(SDL_MOUSEBUTTONUP, 15, 22)}, TouchPhase::Ended, 15, 22},
    };
    double time = 1.0;
    for (const Step& step : steps) {
        for (const SDL_Event& event : step.Events) {
            EXPECT_TRUE(SdlInput::Feed(event, 640, 480, time, input));
        }
        input.BeginFrame();
        ASSERT_EQ(input.TouchCount(), 1u);
        const Touch& touch = input.Touches()[0];
        EXPECT_EQ(touch.FingerId, 0);
        EXPECT_EQ(touch.Phase, step.Phase);
        EXPECT_FLOAT_EQ(touch.Position.x, step.X);
        EXPECT_FLOAT_EQ(touch.Position.y, step.Y);
        time += 0.1;
    }
    // The ended touch is reported for one frame only; the next one starts without it.
    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 0u);
}

TEST(SdlInputTest, TouchScreenFingersAreInWindowPixelsAndTheirMouseCopiesAreDropped) {
    Input input;
    // In a 640 by 480 window (0.5, 0.25) becomes 0.5 * 640 = 320 and 0.25 * 480 = 120.
    EXPECT_TRUE(SdlInput::Feed(FingerAt(SDL_FINGERDOWN, 7, 0.5f, 0.25f), 640, 480, 0.0, input));
    // SDL also reports a touch as a mouse; that copy must not make a second finger.
    EXPECT_FALSE(
        SdlInput::Feed(Mouse(SDL_MOUSEBUTTONDOWN, 320, 120, SDL_TOUCH_MOUSEID), 640, 480, 0.0, input));
    EXPECT_FALSE(SdlInput::Feed(Mouse(SDL_MOUSEMOTION, 320, 120, SDL_TOUCH_MOUSEID), 640, 480, 0.0, input));
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1u);
    EXPECT_FLOAT_EQ(input.Touches()[0].Position.x, 320.0f);
    EXPECT_FLOAT_EQ(input.Touches()[0].Position.y, 120.0f);
    EXPECT_FALSE(input.GetMouseButton(MouseButton::Left));
    // Motion and release arrive in the same frame. The release decides both phase and place:
    // (0.75, 0.5) becomes (480, 240), not the (480, 120) of the motion.
    SdlInput::Feed(FingerAt(SDL_FINGERMOTION, 7, 0.75f, 0.25f), 640, 480, 0.1, input);
    SdlInput::Feed(FingerAt(SDL_FINGERUP, 7, 0.75f, 0.5f), 640, 480, 0.2, input);
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1u);
    EXPECT_EQ(input.Touches()[0].Phase, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(input.Touches()[0].Position.x, 480.0f);
    EXPECT_FLOAT_EQ(input.Touches()[0].Position.y, 240.0f);
}

TEST(SdlInputTest, KeysGoByTheirPlaceAndTextAsTyped) {
    struct Case {
        SDL_Scancode Scancode;
        Key Expected;
    };
    // Scancodes name a key's place on the keyboard, whatever the layout prints there. The keypad's
    // Enter shares a key with the main one, and a scancode without a counterpart gives Unknown.
    for (const Case& c :
         {Case{SDL_SCANCODE_A, Key::A}, Case{SDL_SCANCODE_Z, Key::Z}, Case{SDL_SCANCODE_0, Key::Digit0},
          Case{SDL_SCANCODE_9, Key::Digit9}, Case{SDL_SCANCODE_F12, Key::F12},
          Case{SDL_SCANCODE_LEFT, Key::Left}, Case{SDL_SCANCODE_KP_ENTER, Key::Enter},
          Case{SDL_SCANCODE_CAPSLOCK, Key::Unknown}}) {
        EXPECT_EQ(SdlInput::KeyFor(c.Scancode), c.Expected) << SDL_GetScancodeName(c.Scancode);
    }
    Input input;
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_D;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Bytes outside ASCII, which must come through unchanged. The key event beside them is for D,
    // so the test also shows that text is not derived from keys.
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "\xd8\xaf");
    SdlInput::Feed(key, 640, 480, 0.0, input);
    SdlInput::Feed(text, 640, 480, 0.0, input);
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::D));
    EXPECT_EQ(input.TextInput(), "\xd8\xaf");
}

}  // namespace
}  // namespace Velmor::Engine::Testing
