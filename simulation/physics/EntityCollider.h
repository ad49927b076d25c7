#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include "simulation/physics/Collidable.h"

namespace Velmor {

// A collider of a transform node: one physics entity placed and sized from the node's world
// transform.
class EntityCollider {
public:
    virtual ~EntityCollider() = default;

    virtual Physics::Collidable& Entity() = 0;
    virtual void Update(const btVector3& position, const btQuaternion& rotation, const btVector3& scale) = 0;
};

}  // namespace Velmor
