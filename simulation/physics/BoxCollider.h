#pragma once

#include "simulation/physics/BoxEntity.h"
#include "simulation/physics/EntityCollider.h"

namespace Velmor {

class BoxCollider final : public EntityCollider {
public:
    // The box starts at the origin, width along x, height along y, length along z.
    BoxCollider(float width, float height, float length);

    Physics::BoxEntity& Entity() override { return box; }
    // The extents follow the scale with y and z crossed: x = width * scale.x,
    // y = height * scale.z, z = length * scale.y.
    void Update(const btVector3& position, const btQuaternion& rotation, const btVector3& scale) override;

    float Width() const { return width; }
    float Height() const { return height; }
    float Length() const { return length; }

private:
    float width;
    float height;
    float length;
    Physics::BoxEntity box;
};

}  // namespace Velmor
