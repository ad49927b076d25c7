/*
 * Small stateless helpers for sign, range limiting and wrapping of numbers.
 */
#pragma once

#include <cmath>

namespace Velmor {

struct ExtendMath {
    // -1 for negative values, +1 otherwise (0 included).
    static constexpr float Sign(float f) { return f < 0.0f ? -1.0f : 1.0f; }
    // NaN fails both comparisons and is returned unchanged.
    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr int Clamp(int value, int min, int max) {
        return value < min ? min : (value > max ? max : value);
    }
    // t wrapped into [0, length].
    static float Repeat(float t, float length) {
        // floor makes negative values wrap upward: t = -1 with length 5 gives 4. The clamp catches
        // rounding just outside the range.
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
};

}  // namespace Velmor
