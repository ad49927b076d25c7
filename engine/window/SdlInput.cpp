/*
 * Translates one SDL event at a time into the engine's own input records and queues them in the
 * Input passed by the caller. Feed picks the record by event type, asking ButtonFor and KeyFor for
 * the engine's names of buttons and keys. Nothing is kept between calls, so the order of events in
 * the queue is the order in which they were fed.
 */
#include "engine/window/SdlInput.h"

#include <SDL.h>

#include "engine/input/Input.h"

namespace Velmor::Engine {

// Works on scancodes, which name a key's position, so the result does not change with the keyboard
// layout. Letters, digits 1 to 9 and F1 to F12 are mapped by offset: SDL_SCANCODE_C is 2 past
// SDL_SCANCODE_A, giving Key::A + 2. This needs the same runs to stay unbroken and in the same
// order in Key.
Key SdlInput::KeyFor(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (scancode - SDL_SCANCODE_1));
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    }
    // SDL places 0 after 9, outside the run that starts at 1, so it has its own case here with the
    // keys that form no run.
    switch (scancode) {
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Enter;
        // The keypad's Enter and the main one become the same key, so listeners cannot tell them
        // apart.
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        default:
            return Key::Unknown;
    }
}

namespace {

// Buttons beyond these three, such as the side buttons, give an empty result, and Feed then drops
// the event.
std::optional<MouseButton> ButtonFor(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        default:
            return std::nullopt;
    }
}

}  // namespace

bool SdlInput::Feed(const SDL_Event& event, int windowWidth, int windowHeight, double time, Input& input) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            // SDL also sends touches as mouse events under this id; passing them on would report
            // one touch twice, as a finger and as a mouse.
            if (event.motion.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            input.Inject(
                MouseMoved{{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}, time});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const auto button = ButtonFor(event.button.button);
            if (event.button.which == SDL_TOUCH_MOUSEID || !button) {
                return false;
            }
            input.Inject(
                MouseButtonChanged{*button,
                                   event.type == SDL_MOUSEBUTTONDOWN,
                                   {static_cast<float>(event.button.x), static_cast<float>(event.button.y)},
                                   time});
            return true;
        }
        case SDL_MOUSEWHEEL:
            if (event.wheel.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            // With a flipped (natural) scroll direction SDL reports the opposite sign, so it is
            // turned back: a flipped y of -1 is queued as 1. Only vertical scrolling is passed on.
            input.Inject(MouseWheel{static_cast<float>(
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y)});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const FingerAction action = event.type == SDL_FINGERDOWN ? FingerAction::Down
                                        : event.type == SDL_FINGERUP ? FingerAction::Up
                                                                     : FingerAction::Move;
            // Finger ids are unique per touch device only.
            const std::int64_t finger = static_cast<std::int64_t>(event.tfinger.fingerId) ^
                                        (static_cast<std::int64_t>(event.tfinger.touchId) << 32);
            // The device id fills the upper half of the finger's id: device 2 with finger 5 gives
            // 2 * 2^32 + 5 = 8589934597. SDL gives touch positions as fractions of the window, so
            // x = 0.25 in a window 1280 wide becomes 320, the same scale as mouse positions.
            input.Inject(FingerEvent{action,
                                     finger,
                                     {event.tfinger.x * static_cast<float>(windowWidth),
                                      event.tfinger.y * static_cast<float>(windowHeight)},
                                     time});
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Unlike an unmapped mouse button, an unmapped key is still queued, as Key::Unknown.
            // Auto-repeat arrives as further key-down events, and the last field lets the receiver
            // tell them from the first press.
            input.Inject(KeyChanged{KeyFor(event.key.keysym.scancode), event.type == SDL_KEYDOWN,
                                    event.key.repeat != 0});
            return true;
        case SDL_TEXTINPUT:
            // Typed text comes separately from key presses because layout, modifiers and input
            // methods decide it. It is UTF-8 and may hold more than one character; the string
            // copies it out of the event.
            input.Inject(TextTyped{std::string(event.text.text)});
            return true;
        default:
            return false;
    }
}

}  // namespace Velmor::Engine
