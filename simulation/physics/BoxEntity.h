#pragma once

#include "simulation/physics/Collidable.h"

class btBoxShape;

namespace Velmor::Physics {

// A box given by its full extents along its local x, y and z axes.
class BoxEntity final : public Collidable {
public:
    explicit BoxEntity(const btVector3& extents = btVector3(1.0f, 1.0f, 1.0f));

    btVector3 Extents() const { return extents; }
    // Negative or non-finite components become 0. A zero extent still collides as a sliver
    // (1e-4 thick) so a shrunken hit volume inside another shape is found.
    void SetExtents(const btVector3& value);

private:
    btBoxShape& Box();

    btVector3 extents;
};

}  // namespace Velmor::Physics
