#pragma once

#include <memory>
#include <vector>

#include "simulation/physics/BoxEntity.h"
#include "simulation/physics/CollisionGroup.h"
#include "simulation/physics/CollisionSpace.h"

namespace Velmor {

class ColliderListData;

// The world's collision side: the two spaces, the floor and the twelve wall segments.
class Arena {
public:
    static Physics::CollisionGroup FloorCollisionGroup();
    static Physics::CollisionGroup WallCollisionGroup();

    // Throws std::invalid_argument when the collider list has no box "Floor".
    explicit Arena(const ColliderListData& colliders);

    Physics::CollisionSpace& AttackSpace() { return attackSpace; }
    Physics::CollisionSpace& MoveSpace() { return moveSpace; }
    const Physics::BoxEntity& Floor() const { return *floor; }
    const std::vector<std::unique_ptr<Physics::BoxEntity>>& Walls() const { return walls; }

    // Attack space first: the hits are found before the push-out contacts.
    void UpdateSpaces();

private:
    Physics::CollisionSpace attackSpace;
    Physics::CollisionSpace moveSpace;
    std::unique_ptr<Physics::BoxEntity> floor;
    std::vector<std::unique_ptr<Physics::BoxEntity>> walls;
};

}  // namespace Velmor
