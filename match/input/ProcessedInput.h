#pragma once

#include <string>

#include "core/math/Vector2.h"

namespace Velmor {

// One touch sample as the recognizer understood it. Distances are in gesture units.
struct ProcessedInput {
    // Seconds, as the touch source stamped the sample.
    double Time = 0.0;
    // Where the touch began, in the interface camera's world.
    Vector2 Origin;
    bool Tapped = false;
    bool Holding = false;
    float MaxDistance = 0.0f;
    // The last recorded movement segment.
    Vector2 LastDiff;
    // From the start to the current point.
    Vector2 TotalDiff;
    bool Swipped = false;
    // Degrees clockwise from the screen's right, shifted by 45 so each quarter is one direction.
    float SwipeAngle = 0.0f;

    std::string ToString() const;
};

}  // namespace Velmor
