#pragma once

#include <array>

#include "simulation/physics/CollisionGroup.h"
#include "simulation/physics/CollisionSpace.h"
#include "simulation/physics/TransformTree.h"

namespace Velmor {

class ColliderListData;

// A fighter's transform nodes and their colliders: the body sphere (move space), the two
// hurt volumes and the four hit volumes (attack space, the hit volumes only while active).
// Members are declared parents first, so children go before their parents.
class FighterBody {
public:
    static Physics::CollisionGroup HurtboxCollisionGroup();
    static Physics::CollisionGroup PlayerCollisonGroup();
    static Physics::CollisionGroup HitboxCollisionGroup();
    static Physics::CollisionGroup EmissionCollisionGroup();

    // Throws std::invalid_argument when "PlayerCollider", "HurtboxCollider" or "Weapon" is
    // missing from the collider list.
    FighterBody(const ColliderListData& colliders, Physics::CollisionSpace& attackSpace,
                Physics::CollisionSpace& moveSpace);
    FighterBody(const FighterBody&) = delete;
    FighterBody& operator=(const FighterBody&) = delete;

    TransformTree PlayerTransformTree;
    TransformTree PlayerCollider;
    TransformTree BodyHurtCollider;
    TransformTree Hurtbox;
    TransformTree HurtboxCollider;
    TransformTree LeftWeapon;
    TransformTree LeftWeaponCollider;
    TransformTree RightWeapon;
    TransformTree RightWeaponCollider;
    TransformTree Hitbox1;
    TransformTree Hitbox2;
    TransformTree Hitbox1Collider;
    TransformTree Hitbox2Collider;

    // The two hurt volumes: the second body sphere and the hurtbox sphere.
    std::array<TransformTree*, 2> HurtboxColliders() { return {&BodyHurtCollider, &HurtboxCollider}; }
    std::array<const TransformTree*, 2> HurtboxColliders() const {
        return {&BodyHurtCollider, &HurtboxCollider};
    }
    // The collider nodes of the four hit volumes, indexed by Hitbox.
    std::array<TransformTree*, 4> HitVolumes() {
        return {&LeftWeaponCollider, &RightWeaponCollider, &Hitbox1Collider, &Hitbox2Collider};
    }
    std::array<const TransformTree*, 4> HitVolumes() const {
        return {&LeftWeaponCollider, &RightWeaponCollider, &Hitbox1Collider, &Hitbox2Collider};
    }
    // The body sphere's radius as the content gives it.
    float BodyRadius() const { return bodyRadius; }

private:
    float bodyRadius = 0.0f;
};

}  // namespace Velmor
