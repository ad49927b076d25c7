#include "simulation/fighter/FighterBody.h"

#include <algorithm>
#include <stdexcept>

#include "simulation/content/ColliderListData.h"

namespace Velmor {

std::int32_t FighterBody::HurtboxCollisionGroup() {
    static const std::int32_t group = CollisionRules::NewGroup();
    return group;
}
std::int32_t FighterBody::PlayerCollisonGroup() {
    static const std::int32_t group = CollisionRules::NewGroup();
    return group;
}
std::int32_t FighterBody::HitboxCollisionGroup() {
    static const std::int32_t group = CollisionRules::NewGroup();
    return group;
}
std::int32_t FighterBody::EmissionCollisionGroup() {
    static const std::int32_t group = CollisionRules::NewGroup();
    return group;
}

btVector3 FighterBody::Node::Position() const {
    if (Parent == nullptr) {
        return Transform.Position;
    }
    const btVector3 scaled = Parent->Scale() * quatRotate(Parent->Rotation(), Transform.Position);
    return Parent->Position() + scaled;
}

btQuaternion FighterBody::Node::Rotation() const {
    return Parent == nullptr ? Transform.Rotation : Parent->Rotation() * Transform.Rotation;
}

btVector3 FighterBody::Node::Scale() const {
    return Parent == nullptr ? Transform.Scale : Parent->Scale() * Transform.Scale;
}

void FighterBody::Node::UpdateCollider() {
    if (!Entity) {
        return;
    }
    const btVector3 scale = Scale();
    Entity->SetPosition(Position());
    Entity->SetOrientation(Rotation());
    if (Radius > 0.0f || BoxSize.isZero()) {
        const float largest = std::max({scale.x(), scale.y(), scale.z()});
        const float radius = Radius * largest;
        if (radius != Entity->Radius()) {
            Entity->SetRadius(radius);
        }
    } else {
        const btVector3 extents(BoxSize.x() * scale.x(), BoxSize.y() * scale.z(), BoxSize.z() * scale.y());
        if (extents != Entity->Extents()) {
            Entity->SetExtents(extents);
        }
    }
}

void FighterBody::Node::SetActive(bool active) {
    if (Space == nullptr || !Entity || Active == active) {
        return;
    }
    Active = active;
    if (active) {
        Space->Add(*Entity);
    } else {
        Space->Remove(*Entity);
    }
}

FighterBody::FighterBody(const ColliderListData& colliders, Space& attackSpace, Space& moveSpace) {
    const SphereColliderData* body = colliders.GetSphereCollider("PlayerCollider");
    const SphereColliderData* hurt = colliders.GetSphereCollider("HurtboxCollider");
    const BoxColliderData* weapon = colliders.GetBoxCollider("Weapon");
    if (body == nullptr || hurt == nullptr || weapon == nullptr) {
        throw std::invalid_argument(
            "The collider list needs the spheres \"PlayerCollider\" and \"HurtboxCollider\" and the box "
            "\"Weapon\"");
    }
    const auto sphere = [](Node& node, Node* parent, const SphereColliderData& data, Space& space,
                           std::int32_t group, const char* tag) {
        node.Parent = parent;
        node.Transform.Position = data.Position;
        node.Radius = data.Radius;
        node.Entity = CollisionEntity::MakeSphere(data.Radius);
        node.Entity->Group = group;
        node.Entity->Tag = tag;
        node.Space = &space;
        space.Add(*node.Entity);
        node.Active = true;
    };
    sphere(PlayerCollider, &PlayerTransformTree, *body, moveSpace, PlayerCollisonGroup(), "Player");
    sphere(BodyHurtCollider, &PlayerTransformTree, *body, attackSpace, PlayerCollisonGroup(), "Player");
    Hurtbox.Parent = &PlayerTransformTree;
    sphere(HurtboxCollider, &Hurtbox, *hurt, attackSpace, HurtboxCollisionGroup(), "Hurtbox");

    const auto box = [&](Node& holder, Node& node, const btVector3& size, const btVector3& position,
                         const char* tag) {
        holder.Parent = &PlayerTransformTree;
        node.Parent = &holder;
        node.Transform.Position = position;
        node.BoxSize = size;
        node.Entity = CollisionEntity::MakeBox(size);
        node.Entity->Group = HitboxCollisionGroup();
        node.Entity->Tag = tag;
        node.Space = &attackSpace;
        // A fighter never hits itself.
        node.Entity->NeverPairWith(*BodyHurtCollider.Entity);
        node.Entity->NeverPairWith(*HurtboxCollider.Entity);
    };
    const btVector3 weaponSize(weapon->Width, weapon->Height, weapon->Length);
    box(LeftWeapon, LeftWeaponCollider, weaponSize, weapon->Position, "LeftWeapon");
    box(RightWeapon, RightWeaponCollider, weaponSize, weapon->Position, "RightWeapon");
    box(Hitbox1, Hitbox1Collider, btVector3(1.0f, 1.0f, 1.0f), btVector3(0.0f, 0.0f, 0.0f), "Hitbox1");
    box(Hitbox2, Hitbox2Collider, btVector3(1.0f, 1.0f, 1.0f), btVector3(0.0f, 0.0f, 0.0f), "Hitbox2");
    // The free hitboxes hang directly under the root.
    Hitbox1Collider.Parent = &PlayerTransformTree;
    Hitbox2Collider.Parent = &PlayerTransformTree;
}

}  // namespace Velmor
