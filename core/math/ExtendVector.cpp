#include "core/math/ExtendVector.h"

#include <cmath>

#include "core/math/ExtendMath.h"

namespace Velmor {
namespace {
// Below this squared length a vector has no usable direction (the same cut-off for every
// helper, so they agree on what "zero" is).
constexpr float MinSqrLength = 1e-20f;
}  // namespace

btVector3 ExtendVector3::Normalized(const btVector3& vector) {
    const float sqrLength = vector.dot(vector);
    if (!(sqrLength > MinSqrLength)) {
        return Zero();
    }
    return vector / std::sqrt(sqrLength);
}

btVector3 ExtendVector3::ClampMagnitude(const btVector3& vector, float maxLength) {
    const float sqrLength = vector.dot(vector);
    if (sqrLength <= maxLength * maxLength) {
        return vector;
    }
    return Normalized(vector) * maxLength;
}

float ExtendVector3::SignedAngle(const btVector3& from, const btVector3& to, const btVector3& axis) {
    const btVector3 a = Normalized(from);
    const btVector3 b = Normalized(to);
    if (a.isZero() || b.isZero()) {
        return 0.0f;
    }
    const float angle = std::acos(ExtendMath::Clamp(a.dot(b), -1.0f, 1.0f)) * 57.29578f;
    return axis.dot(from.cross(to)) < 0.0f ? -angle : angle;
}

}  // namespace Velmor
