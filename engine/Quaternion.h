/*
 * A rotation held as four floats, the identity by default, with composition, inverse and vector
 * rotation.
 */
#pragma once

#include "engine/Vector3.h"

namespace Velmor::Engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    constexpr bool operator==(const Quaternion&) const = default;
    // Order matters: a * b rotates by b first, then by a.
    constexpr Quaternion operator*(const Quaternion& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Rotations are unit quaternions, so the conjugate is the inverse.
    constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }
    // Needs a unit quaternion. With z = w = 0.7071 and v = (1, 0, 0), t is (0, 1.414, 0) and the
    // sum is (0, 1, 0), a quarter turn about z.
    constexpr Vector3 Rotate(Vector3 v) const {
        Vector3 u{x, y, z};
        Vector3 t = u.Cross(v) * 2.0f;
        return v + t * w + u.Cross(t);
    }
    static constexpr Quaternion Identity() { return {}; }
};

}  // namespace Velmor::Engine
