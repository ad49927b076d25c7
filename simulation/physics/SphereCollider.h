/*
 * Ties a base radius to the sphere entity it owns, which Update moves and resizes.
 */
#pragma once

#include "simulation/physics/EntityCollider.h"
#include "simulation/physics/SphereEntity.h"

namespace Velmor {

class SphereCollider final : public EntityCollider {
public:
    explicit SphereCollider(float radius);

    Physics::SphereEntity& Entity() override { return sphere; }
    // The radius follows the largest scale component.
    void Update(const btVector3& position, const btQuaternion& rotation, const btVector3& scale) override;

    float Radius() const { return radius; }

private:
    // Before scaling; the scaled radius lives in sphere, so repeated updates do not compound.
    float radius;
    Physics::SphereEntity sphere;
};

}  // namespace Velmor
