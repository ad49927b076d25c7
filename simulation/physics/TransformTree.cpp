/*
 * Links nodes into a tree, derives world transforms by walking up to the root, and passes them to
 * each node's collider when UpdateCollider is called. Parent and child hold plain pointers to each
 * other, which SetParent and the destructor keep in step.
 */
#include "simulation/physics/TransformTree.h"

#include <algorithm>
#include <stdexcept>

namespace Velmor {

TransformTree::TransformTree(TransformTree* parentNode, std::unique_ptr<Velmor::EntityCollider> colliderValue)
    : collider(std::move(colliderValue)) {
    SetParent(parentNode);
}

TransformTree::~TransformTree() {
    SetParent(nullptr);
    for (TransformTree* child : children) {
        // Children outlive the node as roots, and their local transform then counts as their world
        // transform.
        child->parent = nullptr;
    }
}

void TransformTree::SetParent(TransformTree* newParent) {
    // Checked before any link changes, so a throw leaves the tree as it was.
    for (const TransformTree* node = newParent; node; node = node->parent) {
        if (node == this) {
            throw std::invalid_argument("TransformTree::SetParent would make a cycle");
        }
    }
    if (parent) {
        auto& siblings = parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent = newParent;
    if (parent) {
        parent->children.push_back(this);
    }
}

Transform TransformTree::World() const {
    if (!parent) {
        return Transform;
    }
    const Velmor::Transform above = parent->World();
    // A child at x = 3 under an unrotated parent at x = 1 with scale 2 lands at 1 + 2 * 3 = 7.
    return {above.Position + above.Scale * quatRotate(above.Rotation, Transform.Position),
            above.Rotation * Transform.Rotation, above.Scale * Transform.Scale};
}

void TransformTree::SetEntityCollider(std::unique_ptr<Velmor::EntityCollider> value) {
    collider = std::move(value);
    // Lets the next SetActive(true) add the new collider's entity.
    active = false;
}

void TransformTree::UpdateCollider() {
    if (collider) {
        const Velmor::Transform world = World();
        collider->Update(world.Position, world.Rotation, world.Scale);
    }
}

void TransformTree::SetActive(bool value) {
    if (!Space || !collider || active == value) {
        return;
    }
    active = value;
    if (value) {
        Space->Add(collider->Entity());
    } else {
        Space->Remove(collider->Entity());
    }
}

}  // namespace Velmor
