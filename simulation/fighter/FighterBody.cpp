/*
 * Builds one fighter's collision volumes as a tree of nodes under PlayerTransformTree. The
 * constructor checks the collider list, sets up the body and hurt spheres and adds them to their
 * spaces, then prepares two weapon boxes and two free hitboxes without adding them. The spheres
 * have to come first, because each hit volume is told never to pair with the colliders of the hurt
 * nodes. The collision groups are shared by all fighters.
 */
#include "simulation/fighter/FighterBody.h"

#include <memory>
#include <stdexcept>

#include "simulation/content/ColliderListData.h"
#include "simulation/physics/BoxCollider.h"
#include "simulation/physics/SphereCollider.h"

namespace Velmor {

namespace {

using Physics::CollisionGroup;
using Physics::CollisionSpace;

// Rejects an incomplete list before the constructor dereferences the three lookups or adds a
// volume to a space, so a throw here leaves both spaces untouched.
const ColliderListData& Checked(const ColliderListData& colliders) {
    if (colliders.GetSphereCollider("PlayerCollider") == nullptr ||
        colliders.GetSphereCollider("HurtboxCollider") == nullptr ||
        colliders.GetBoxCollider("Weapon") == nullptr) {
        throw std::invalid_argument(
            "The collider list needs the spheres \"PlayerCollider\" and \"HurtboxCollider\" and the box "
            "\"Weapon\"");
    }
    return colliders;
}

// A sphere that is always in its space.
void SetupSphere(TransformTree& node, const SphereColliderData& data, CollisionSpace& space,
                 CollisionGroup group, const char* tag) {
    node.SetEntityCollider(std::make_unique<SphereCollider>(data.Radius));
    node.Transform.Position = data.Position;
    Physics::Collidable& entity = *node.Collider();
    entity.SetGroup(group);
    entity.Tag = tag;
    space.Add(entity);
}

// A hit volume: in its space only while active, never pairing with its own fighter's hurt volumes.
void SetupHitVolume(TransformTree& node, float width, float height, float length, const btVector3& position,
                    CollisionSpace& space, const char* tag, FighterBody& body) {
    node.SetEntityCollider(std::make_unique<BoxCollider>(width, height, length));
    node.Transform.Position = position;
    // Only the pointer is stored and Add is not called, so the volume starts outside the space.
    // The space must outlive the node's use of it.
    node.Space = &space;
    Physics::Collidable& entity = *node.Collider();
    entity.SetGroup(FighterBody::HitboxCollisionGroup());
    entity.Tag = tag;
    // All fighters' volumes share the same groups, so a group cannot tell a fighter's own volumes
    // from another's; the exclusion is made pair by pair. Each node in HurtboxColliders() must
    // already have its collider, since it is dereferenced here.
    for (TransformTree* hurt : body.HurtboxColliders()) {
        entity.NeverCollideWith(*hurt->Collider());
    }
}

}  // namespace

// Created on the first call and then the same for the whole program, whichever fighter asks. The
// three functions below work alike.
CollisionGroup FighterBody::HurtboxCollisionGroup() {
    static const CollisionGroup group = CollisionGroup::Create();
    return group;
}
CollisionGroup FighterBody::PlayerCollisonGroup() {
    static const CollisionGroup group = CollisionGroup::Create();
    return group;
}
CollisionGroup FighterBody::HitboxCollisionGroup() {
    static const CollisionGroup group = CollisionGroup::Create();
    return group;
}
CollisionGroup FighterBody::EmissionCollisionGroup() {
    static const CollisionGroup group = CollisionGroup::Create();
    return group;
}

FighterBody::FighterBody(const ColliderListData& colliders, CollisionSpace& attackSpace,
                         CollisionSpace& moveSpace)
    : PlayerTransformTree(),
      PlayerCollider(&PlayerTransformTree),
      BodyHurtCollider(&PlayerTransformTree),
      Hurtbox(&PlayerTransformTree),
      HurtboxCollider(&Hurtbox),
      LeftWeapon(&PlayerTransformTree),
      LeftWeaponCollider(&LeftWeapon),
      RightWeapon(&PlayerTransformTree),
      RightWeaponCollider(&RightWeapon),
      Hitbox1(&PlayerTransformTree),
      Hitbox2(&PlayerTransformTree),
      // The free hitboxes hang directly under the root, not under their holder nodes.
      Hitbox1Collider(&PlayerTransformTree),
      Hitbox2Collider(&PlayerTransformTree) {
    const ColliderListData& list = Checked(colliders);
    const SphereColliderData& body = *list.GetSphereCollider("PlayerCollider");
    const SphereColliderData& hurt = *list.GetSphereCollider("HurtboxCollider");
    const BoxColliderData& weapon = *list.GetBoxCollider("Weapon");
    bodyRadius = body.Radius;

    SetupSphere(PlayerCollider, body, moveSpace, PlayerCollisonGroup(), "Player");
    // The body sphere exists twice, built from the same data, as SetupSphere adds a node's
    // collider to one space: PlayerCollider serves the move space, this one the attack space.
    SetupSphere(BodyHurtCollider, body, attackSpace, PlayerCollisonGroup(), "Player");
    SetupSphere(HurtboxCollider, hurt, attackSpace, HurtboxCollisionGroup(), "Hurtbox");
    // Only hit volumes and projectiles look at what the hurt volumes touch.
    for (TransformTree* volume : HurtboxColliders()) {
        volume->Collider()->SetPassive(true);
    }

    SetupHitVolume(LeftWeaponCollider, weapon.Width, weapon.Height, weapon.Length, weapon.Position,
                   attackSpace, "LeftWeapon", *this);
    SetupHitVolume(RightWeaponCollider, weapon.Width, weapon.Height, weapon.Length, weapon.Position,
                   attackSpace, "RightWeapon", *this);
    const btVector3 origin(0.0f, 0.0f, 0.0f);
    // The free hitboxes start as unit cubes at the origin; their size does not come from the
    // collider list.
    SetupHitVolume(Hitbox1Collider, 1.0f, 1.0f, 1.0f, origin, attackSpace, "Hitbox1", *this);
    SetupHitVolume(Hitbox2Collider, 1.0f, 1.0f, 1.0f, origin, attackSpace, "Hitbox2", *this);
}

}  // namespace Velmor
