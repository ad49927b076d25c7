#pragma once

#include <cstdint>

#include "engine/Vector2f.h"

namespace Velmor::Engine {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen during one frame.
struct Touch {
    // Small and reused: the lowest id no other finger holds when this one went down.
    int FingerId = 0;
    TouchPhase Phase = TouchPhase::Began;
    Vector2f Position;
    // Movement since the previous frame.
    Vector2f DeltaPosition;
    // When the last event of this finger happened (unscaled engine seconds).
    double Time = 0.0;
    // When the finger went down.
    double StartTime = 0.0;
};

}  // namespace Velmor::Engine
