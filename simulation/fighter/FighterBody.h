#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/timeline/Transform.h"
#include "simulation/world/CollisionSpace.h"

namespace Velmor {

class ColliderListData;

// A fighter's transform nodes and their colliders: the body sphere (move space), the two
// hurt volumes and the four hit volumes (attack space, the hit volumes only while active).
class FighterBody {
public:
    using Space = CollisionSpace;

    static std::int32_t HurtboxCollisionGroup();
    static std::int32_t PlayerCollisonGroup();
    static std::int32_t HitboxCollisionGroup();
    static std::int32_t EmissionCollisionGroup();

    // One node of the fighter's tree, with an optional collider.
    struct Node {
        Velmor::Transform Transform;
        Node* Parent = nullptr;
        std::unique_ptr<CollisionEntity> Entity;
        CollisionSpace* Space = nullptr;
        bool Active = false;
        // The collider's own size: a box's width, height, length, or a sphere's radius.
        btVector3 BoxSize{0.0f, 0.0f, 0.0f};
        float Radius = 0.0f;

        btVector3 Position() const;
        btQuaternion Rotation() const;
        btVector3 Scale() const;
        // Places the collider from the node's world transform (a box's y extent follows
        // scale.z and its z extent scale.y).
        void UpdateCollider();
        void SetActive(bool active);
    };

    // Throws std::invalid_argument when "PlayerCollider", "HurtboxCollider" or "Weapon" is
    // missing from the collider list.
    FighterBody(const ColliderListData& colliders, Space& attackSpace, Space& moveSpace);

    Node PlayerTransformTree;
    Node PlayerCollider;
    Node BodyHurtCollider;
    Node Hurtbox;
    Node HurtboxCollider;
    Node LeftWeapon;
    Node LeftWeaponCollider;
    Node RightWeapon;
    Node RightWeaponCollider;
    Node Hitbox1;
    Node Hitbox2;
    Node Hitbox1Collider;
    Node Hitbox2Collider;

    // The collider nodes of the four hit volumes, indexed by Hitbox.
    std::array<Node*, 4> HitVolumes() {
        return {&LeftWeaponCollider, &RightWeaponCollider, &Hitbox1Collider, &Hitbox2Collider};
    }
    float BodyRadius() const { return PlayerCollider.Radius; }
};

}  // namespace Velmor
