#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <memory>
#include <span>
#include <vector>

#include "simulation/physics/CollisionSpace.h"
#include "simulation/physics/EntityCollider.h"
#include "simulation/timeline/Transform.h"

namespace Velmor {

// One node of a fighter's transform tree, optionally carrying a collider. Parents do not own
// their children; a node that goes away detaches itself from both sides.
class TransformTree {
public:
    explicit TransformTree(TransformTree* parent = nullptr,
                           std::unique_ptr<EntityCollider> collider = nullptr);
    ~TransformTree();
    TransformTree(const TransformTree&) = delete;
    TransformTree& operator=(const TransformTree&) = delete;

    // The local transform.
    Velmor::Transform Transform = Transform::Default();

    TransformTree* Parent() const { return parent; }
    std::span<TransformTree* const> Children() const { return children; }
    // Null makes the node a root. Throws std::invalid_argument for the node itself or one of its
    // descendants, which would make a cycle.
    void SetParent(TransformTree* newParent);

    // World transform, worked out from the root down in one pass.
    Velmor::Transform World() const;
    btVector3 Position() const { return World().Position; }
    btQuaternion Rotation() const { return World().Rotation; }
    btVector3 Scale() const { return World().Scale; }

    Velmor::EntityCollider* EntityCollider() const { return collider.get(); }
    void SetEntityCollider(std::unique_ptr<Velmor::EntityCollider> value);
    // The collider's physics entity, or null.
    Physics::Collidable* Collider() const { return collider ? &collider->Entity() : nullptr; }

    // The space SetActive switches the collider into; null for colliders added by hand.
    Physics::CollisionSpace* Space = nullptr;
    bool Active() const { return active; }

    // Places the collider from the node's world transform; nothing without a collider.
    void UpdateCollider();
    // Adds the collider to Space (true) or removes it (false); nothing without a Space or a
    // collider, or when already in that state.
    void SetActive(bool value);

private:
    TransformTree* parent = nullptr;
    std::vector<TransformTree*> children;
    std::unique_ptr<Velmor::EntityCollider> collider;
    bool active = false;
};

}  // namespace Velmor
