#pragma once

#include "simulation/physics/Collidable.h"

class btBoxShape;

namespace Velmor::Physics {

// A box given by its full extents along its local x, y and z axes.
class BoxEntity final : public Collidable {
public:
    explicit BoxEntity(const btVector3& extents = btVector3(1.0f, 1.0f, 1.0f));

    btVector3 Extents() const { return extents; }
    // Negative or non-finite components become 0; a zero extent is a flat (or degenerate) box.
    void SetExtents(const btVector3& value);

private:
    btBoxShape& Box();

    btVector3 extents;
};

}  // namespace Velmor::Physics
