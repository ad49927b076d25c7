/*
 * Maps raw 64-bit engine output to integers and floating-point values with its own arithmetic.
 */
#include "core/RandomGenerator.h"

namespace Velmor {

RandomGenerator::RandomGenerator() : engine(std::random_device{}()) {}

double RandomGenerator::NextDouble() {
    // 53 random bits make every double in [0, 1) of that spacing equally likely.
    return static_cast<double>(engine() >> 11) * (1.0 / 9007199254740992.0);
}

std::int32_t RandomGenerator::Range(std::int32_t minInclusive, std::int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Widened to 64 bits first, as the span of two 32-bit bounds can overflow 32 signed bits.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw unbiased.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t value;
    // The limit is a multiple of span, so each remainder is equally likely; draws at or above it
    // are repeated.
    do {
        value = engine();
    } while (value >= limit);
    return static_cast<std::int32_t>(minInclusive + static_cast<std::int64_t>(value % span));
}

float RandomGenerator::Range(float min, float max) {
    // The divisor equals the largest 53-bit draw, so t can reach exactly 1, unlike in NextDouble.
    const double t = static_cast<double>(engine() >> 11) * (1.0 / 9007199254740991.0);  // [0, 1]
    return static_cast<float>(min + (static_cast<double>(max) - min) * t);
}

RandomGenerator& RandomGenerator::Shared() {
    static RandomGenerator shared;
    return shared;
}

}  // namespace Velmor
