/*
 * Keeps the stored radius and the Bullet shape's radius equal by setting both in SetRadius.
 */
#include "simulation/physics/SphereEntity.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <cmath>

namespace Velmor::Physics {

SphereEntity::SphereEntity(float radiusValue)
    : Collidable(std::make_unique<btSphereShape>(0.0f)), radius(0.0f) {
    // Both start at 0 so that the given radius passes the same check as later ones.
    SetRadius(radiusValue);
}

btSphereShape& SphereEntity::Sphere() {
    return static_cast<btSphereShape&>(Shape());
}

void SphereEntity::SetRadius(float value) {
    radius = std::isfinite(value) && value > 0.0f ? value : 0.0f;
    Sphere().setUnscaledRadius(radius);
    ShapeResized();
}

}  // namespace Velmor::Physics
