#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Vector2f.h"
#include "engine/input/InputEvent.h"
#include "engine/input/Key.h"
#include "engine/input/Touch.h"

namespace Velmor::Engine {

// The input state of one frame: touches, mouse, keys, typed text and the screen. Backends (or tests,
// headless) queue events with Inject at any time on the main thread; BeginFrame, run by the host at the
// start of every frame, applies them in order, so all hooks of one frame see the same state.
//
// A finger that goes down and up between two frames still shows Began in one frame and Ended in the
// next, so a quick tap is never lost. With MouseAsTouch, the left mouse button is one more finger.
class Input {
public:
    void Inject(InputEvent event);
    void BeginFrame();

    // The game view's touch listener (a touch plug-in): sees every event as BeginFrame applies it, in
    // order and with its own time, so it can stamp each sample by when it happened rather than by the
    // frame that reads it. One at a time; an empty one removes it.
    void SetTouchListener(std::function<void(const InputEvent&)> listener) {
        touchListener = std::move(listener);
    }

    bool MouseAsTouch = true;

    std::span<const Touch> Touches() const { return touches; }
    std::size_t TouchCount() const { return touches.size(); }
    const Touch* FindTouch(int fingerId) const;

    bool MousePresent() const { return mousePresent; }
    Vector2f MousePosition() const { return mousePosition; }
    // Held now.
    bool GetMouseButton(MouseButton button) const { return mouse[Index(button)].Held; }
    // Went down or up during the last frame (both for a click shorter than a frame).
    bool GetMouseButtonDown(MouseButton button) const { return mouse[Index(button)].Pressed; }
    bool GetMouseButtonUp(MouseButton button) const { return mouse[Index(button)].Released; }
    float ScrollDelta() const { return scrollDelta; }

    bool GetKey(Key key) const { return keys[Index(key)].Held; }
    bool GetKeyDown(Key key) const { return keys[Index(key)].Pressed; }
    bool GetKeyUp(Key key) const { return keys[Index(key)].Released; }
    bool AnyKeyDown() const { return anyKeyDown; }
    // Text typed during the last frame, UTF-8.
    const std::string& TextInput() const { return text; }

    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    float ScreenDpi() const { return screenDpi; }

private:
    struct ButtonState {
        bool Held = false;
        bool Pressed = false;
        bool Released = false;
    };
    // A finger as the device knows it, with the touch it shows as.
    struct Finger {
        std::int64_t Device = 0;
        bool FromMouse = false;
        bool Lifted = false;  // went up after going down in the same frame
        TouchPhase EndPhase = TouchPhase::Ended;
        Touch State;
    };

    template <class E>
    static std::size_t Index(E value) {
        return static_cast<std::size_t>(value);
    }
    void Apply(const InputEvent& event);
    void FingerDown(std::int64_t device, bool fromMouse, Vector2f position, double time);
    void FingerMove(std::int64_t device, bool fromMouse, Vector2f position, double time);
    void FingerUp(std::int64_t device, bool fromMouse, Vector2f position, double time, TouchPhase phase);
    Finger* FindFinger(std::int64_t device, bool fromMouse);
    int FreeFingerId() const;
    void ReleaseAll(double time);

    std::vector<InputEvent> queued;
    std::function<void(const InputEvent&)> touchListener;
    std::vector<Finger> fingers;
    std::vector<Touch> touches;
    std::array<ButtonState, static_cast<std::size_t>(MouseButton::Count)> mouse{};
    std::array<ButtonState, static_cast<std::size_t>(Key::Count)> keys{};
    bool anyKeyDown = false;
    bool mousePresent = false;
    Vector2f mousePosition;
    float scrollDelta = 0.0f;
    std::string text;
    int screenWidth = 1280;
    int screenHeight = 720;
    float screenDpi = 96.0f;
};

}  // namespace Velmor::Engine
