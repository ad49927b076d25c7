#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/Vector2f.h"
#include "engine/input/Key.h"

namespace Velmor::Engine {

// What a backend reports to the input state. Positions are in window pixels from the top left;
// times are seconds on the engine's unscaled clock.

struct MouseMoved {
    Vector2f Position;
    double Time = 0.0;
};

struct MouseButtonChanged {
    MouseButton Button = MouseButton::Left;
    bool Down = true;
    Vector2f Position;
    double Time = 0.0;
};

struct MouseWheel {
    float Delta = 0.0f;  // positive away from the user
};

// The pointer entered or left the window (or a mouse was plugged in or out).
struct MousePresence {
    bool Present = true;
};

enum class FingerAction : std::uint8_t { Down, Move, Up, Cancel };

// One finger of a touch screen, named by the device's own finger id.
struct FingerEvent {
    FingerAction Action = FingerAction::Down;
    std::int64_t DeviceFinger = 0;
    Vector2f Position;
    double Time = 0.0;
};

struct KeyChanged {
    Key Code = Key::Unknown;
    bool Down = true;
    // Held-key repeats change no key state.
    bool Repeat = false;
};

// Text typed, already composed by the platform, as UTF-8.
struct TextTyped {
    std::string Text;
};

struct ScreenChanged {
    int Width = 0;
    int Height = 0;
    float Dpi = 0.0f;
};

// Everything held is let go: the window lost focus, so no key or finger may stay down.
struct FocusLost {
    double Time = 0.0;
};

using InputEvent = std::variant<MouseMoved, MouseButtonChanged, MouseWheel, MousePresence, FingerEvent,
                                KeyChanged, TextTyped, ScreenChanged, FocusLost>;

}  // namespace Velmor::Engine
