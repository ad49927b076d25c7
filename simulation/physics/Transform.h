/*
 * Plain position, rotation and scale whose defaults form the identity: nothing moved, turned or
 * resized.
 */
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

namespace Velmor {

struct Transform {
    btVector3 Position{0.0f, 0.0f, 0.0f};
    btQuaternion Rotation = btQuaternion::getIdentity();
    btVector3 Scale{1.0f, 1.0f, 1.0f};

    static Transform Default() { return {}; }
};

}  // namespace Velmor
