#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

namespace Velmor {

// A local transform as timelines and transform nodes carry it.
struct Transform {
    btVector3 Position{0.0f, 0.0f, 0.0f};
    btQuaternion Rotation{0.0f, 0.0f, 0.0f, 1.0f};
    btVector3 Scale{1.0f, 1.0f, 1.0f};

    // Zero position, identity rotation, unit scale.
    static Transform Default() { return Transform{}; }

    bool operator==(const Transform& other) const {
        return Position == other.Position && Rotation == other.Rotation && Scale == other.Scale;
    }
};

}  // namespace Velmor
