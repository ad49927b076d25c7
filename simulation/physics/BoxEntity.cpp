#include "simulation/physics/BoxEntity.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <cmath>

namespace Velmor::Physics {

namespace {

constexpr float MinimumExtent = 1e-4f;

float Sanitized(float extent) {
    return std::isfinite(extent) && extent > 0.0f ? extent : 0.0f;
}

std::unique_ptr<btBoxShape> MakeBox() {
    auto box = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    // No collision margin: contacts and depths are those of the exact box, and a box thinner
    // than the margin stays valid.
    box->setMargin(0.0f);
    return box;
}

}  // namespace

BoxEntity::BoxEntity(const btVector3& extentsValue) : Collidable(MakeBox()), extents(0.0f, 0.0f, 0.0f) {
    SetExtents(extentsValue);
}

btBoxShape& BoxEntity::Box() {
    return static_cast<btBoxShape&>(Shape());
}

void BoxEntity::SetExtents(const btVector3& value) {
    extents = btVector3(Sanitized(value.x()), Sanitized(value.y()), Sanitized(value.z()));
    // The library's box is given by half extents; this is the one place that converts. A box
    // without volume would be a point to the library, whose penetration search fails inside
    // another shape, so the shape keeps a sliver of thickness.
    const btVector3 minimum(MinimumExtent, MinimumExtent, MinimumExtent);
    btVector3 shapeExtents = extents;
    shapeExtents.setMax(minimum);
    Box().setImplicitShapeDimensions(shapeExtents * 0.5f);
    ShapeResized();
}

}  // namespace Velmor::Physics
