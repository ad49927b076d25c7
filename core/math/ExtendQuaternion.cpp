/*
 * Builds a rotation from a viewing direction: it forms three perpendicular unit axes, treats them
 * as a matrix and converts that to a quaternion. The conversion has four branches, so that it
 * never divides by a value near zero.
 */
#include "core/math/ExtendQuaternion.h"

#include <cmath>

#include "core/math/ExtendVector.h"

namespace Velmor {

btQuaternion ExtendQuaternion::LookRotation(const btVector3& forwardIn) {
    const btVector3 forward = ExtendVector3::Normalized(forwardIn);
    if (forward.isZero()) {
        return btQuaternion::getIdentity();
    }
    btVector3 right = ExtendVector3::Normalized(ExtendVector3::Up().cross(forward));
    // The cross product vanishes when forward is parallel to the up axis, so a fixed right axis is
    // used.
    if (right.isZero()) {
        right = btVector3(1.0f, 0.0f, 0.0f);
    }
    // Already of unit length, as forward and right are perpendicular unit vectors.
    const btVector3 up = forward.cross(right);

    // The basis as matrix columns (right, up, forward), turned into a quaternion by the
    // trace method.
    const float m00 = right.x(), m01 = up.x(), m02 = forward.x();
    const float m10 = right.y(), m11 = up.y(), m12 = forward.y();
    const float m20 = right.z(), m21 = up.z(), m22 = forward.z();
    const float trace = m00 + m11 + m22;
    float x, y, z, w;
    // Here the root is above 1. For the identity, trace is 3, s is 0.25 and w is 1.
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        w = 0.25f / s;
        x = (m21 - m12) * s;
        y = (m02 - m20) * s;
        z = (m10 - m01) * s;
    } else if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        w = (m21 - m12) / s;
        x = 0.25f * s;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
    } else if (m11 > m22) {
        // Forward along -Z lands here: m11 is 1, the others -1, s is 4, and the result is y = 1, w
        // = 0, a half turn about Y.
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        w = (m02 - m20) / s;
        x = (m01 + m10) / s;
        y = 0.25f * s;
        z = (m12 + m21) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
        w = (m10 - m01) / s;
        x = (m02 + m20) / s;
        y = (m12 + m21) / s;
        z = 0.25f * s;
    }
    return {x, y, z, w};
}

}  // namespace Velmor
