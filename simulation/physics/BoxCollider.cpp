/*
 * Keeps a box in step with a transform, always scaling from the original sizes so that repeated
 * updates do not compound.
 */
#include "simulation/physics/BoxCollider.h"

namespace Velmor {

// The box is built from the three members, so it must stay declared after them.
BoxCollider::BoxCollider(float widthValue, float heightValue, float lengthValue)
    : width(widthValue), height(heightValue), length(lengthValue), box(btVector3(width, height, length)) {}

void BoxCollider::Update(const btVector3& position, const btQuaternion& rotation, const btVector3& scale) {
    box.SetPosition(position);
    box.SetOrientation(rotation);
    const btVector3 extents(width * scale.x(), height * scale.z(), length * scale.y());
    // Spares the shape a resize while the scale is unchanged.
    if (extents != box.Extents()) {
        box.SetExtents(extents);
    }
}

}  // namespace Velmor
