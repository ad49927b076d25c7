#pragma once

#include <LinearMath/btVector3.h>

#include <cmath>

#include "core/math/Vector2.h"

namespace Velmor {

struct ExtendVector2 {
    static constexpr Vector2 Right{1.0f, 0.0f};
    static constexpr Vector2 Left{-1.0f, 0.0f};
};

struct ExtendVector3 {
    static btVector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static btVector3 Backward() { return {0.0f, 0.0f, -1.0f}; }
    static btVector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static btVector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static btVector3 Zero() { return {0.0f, 0.0f, 0.0f}; }

    // The vector itself when its length is at most maxLength, else shortened to maxLength.
    static btVector3 ClampMagnitude(const btVector3& vector, float maxLength);
    // Degrees between the two directions, negative when axis . (from x to) < 0; 0 when
    // either vector has no length.
    static float SignedAngle(const btVector3& from, const btVector3& to, const btVector3& axis);
    // The unit vector, or zero for a vector too short to have a direction.
    static btVector3 Normalized(const btVector3& vector);
    // Every component a number, none infinite.
    static bool IsFinite(const btVector3& v) {
        return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
    }
};

}  // namespace Velmor
