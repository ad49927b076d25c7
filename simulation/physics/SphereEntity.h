#pragma once

#include "simulation/physics/Collidable.h"

class btSphereShape;

namespace Velmor::Physics {

class SphereEntity final : public Collidable {
public:
    explicit SphereEntity(float radius = 0.5f);

    float Radius() const { return radius; }
    // A negative or non-finite radius becomes 0 (a point).
    void SetRadius(float value);

private:
    btSphereShape& Sphere();

    float radius;
};

}  // namespace Velmor::Physics
