/*
 * Places the sphere from a node's world transform and resizes it only on change: a base radius of
 * 0.5 with scale (1, 3, 2) gives 1.5.
 */
#include "simulation/physics/SphereCollider.h"

#include <algorithm>

namespace Velmor {

SphereCollider::SphereCollider(float radiusValue) : radius(radiusValue), sphere(radiusValue) {}

void SphereCollider::Update(const btVector3& position, const btQuaternion& rotation, const btVector3& scale) {
    sphere.SetPosition(position);
    sphere.SetOrientation(rotation);
    const float scaled = radius * std::max({scale.x(), scale.y(), scale.z()});
    if (scaled != sphere.Radius()) {
        sphere.SetRadius(scaled);
    }
}

}  // namespace Velmor
