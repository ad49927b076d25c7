#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/world/CollisionSpace.h"

namespace Velmor {

class ColliderListData;

// The world's collision side: the two spaces, the floor and the twelve wall segments.
class Arena {
public:
    static std::int32_t FloorCollisionGroup();
    static std::int32_t WallCollisionGroup();

    // Throws std::invalid_argument when the collider list has no box "Floor".
    explicit Arena(const ColliderListData& colliders);

    CollisionSpace& AttackSpace() { return attackSpace; }
    CollisionSpace& MoveSpace() { return moveSpace; }
    const CollisionEntity& Floor() const { return *floor; }
    const std::vector<std::unique_ptr<CollisionEntity>>& Walls() const { return walls; }

    // Attack space first: the hits are found before the push-out contacts.
    void UpdateSpaces();

private:
    CollisionSpace attackSpace;
    CollisionSpace moveSpace;
    std::unique_ptr<CollisionEntity> floor;
    std::vector<std::unique_ptr<CollisionEntity>> walls;
};

}  // namespace Velmor
