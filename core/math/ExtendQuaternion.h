#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

namespace Velmor {

struct ExtendQuaternion {
    // The rotation whose +Z axis is the direction of forward, with +Y as the up hint. A zero
    // forward gives the identity; a forward straight up or down keeps +X as its right axis.
    static btQuaternion LookRotation(const btVector3& forward);
};

}  // namespace Velmor
