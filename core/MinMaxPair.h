/*
 * Holds a float range that either clamps a value or supplies a random one, both ends included; the
 * constructor does not put the bounds in order.
 */
#pragma once

#include "core/RandomGenerator.h"
#include "core/math/ExtendMath.h"

namespace Velmor {

struct MinMaxPair {
    float Min = 0.0f;
    float Max = 0.0f;

    constexpr MinMaxPair() = default;
    constexpr MinMaxPair(float min, float max) : Min(min), Max(max) {}

    constexpr float Clamp(float value) const { return ExtendMath::Clamp(value, Min, Max); }
    float RandomValue(RandomGenerator& random = RandomGenerator::Shared()) const {
        return random.Range(Min, Max);
    }
};

}  // namespace Velmor
