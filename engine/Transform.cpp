/*
 * Answers world-space questions by combining local values up the parent chain, which is read from
 * the SceneObject tree. World values are recomputed on each call and stored nowhere, so a change
 * to a parent shows at once. The setters invert the same maths and write only local fields.
 */
#include "engine/Transform.h"

#include <stdexcept>
#include <string>

#include "engine/SceneObject.h"

namespace Velmor::Engine {

Transform* Transform::Parent() const {
    SceneObject* parent = object.Parent();
    return parent != nullptr ? &parent->GetTransform() : nullptr;
}

std::size_t Transform::ChildCount() const {
    return object.Children().size();
}

Transform& Transform::GetChild(std::size_t index) const {
    if (index >= object.Children().size()) {
        throw std::out_of_range("child index " + std::to_string(index));
    }
    return object.Children()[index]->GetTransform();
}

// Each path part follows the first live child of that name, without backtracking: with two
// children named Arm, "Arm/Hand" fails if only the second has a Hand. An empty path returns this
// transform.
Transform* Transform::Find(std::string_view path) const {
    const SceneObject* node = &object;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const SceneObject* next = nullptr;
        for (const auto& child : node->Children()) {
            if (!child->IsDestroyed() && child->Name() == part) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        node = next;
    }
    return &const_cast<SceneObject*>(node)->GetTransform();
}

void Transform::SetParent(Transform* parent, bool keepWorldPlacement) {
    object.SetParent(parent != nullptr ? &parent->Object() : nullptr, keepWorldPlacement);
}

Vector3 Transform::Position() const {
    Transform* parent = Parent();
    return parent != nullptr ? parent->TransformPoint(LocalPosition) : LocalPosition;
}

Quaternion Transform::Rotation() const {
    Transform* parent = Parent();
    return parent != nullptr ? parent->Rotation() * LocalRotation : LocalRotation;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return Position() + Rotation().Rotate(local.Scaled(LossyScale()));
}

Vector3 Transform::LossyScale() const {
    Transform* parent = Parent();
    return parent != nullptr ? parent->LossyScale().Scaled(LocalScale) : LocalScale;
}

void Transform::SetPosition(Vector3 world) {
    Transform* parent = Parent();
    if (parent == nullptr) {
        LocalPosition = world;
        return;
    }
    // Undoes TransformPoint in reverse order: with an unrotated parent at x = 10 and scale 2,
    // world x = 14 gives (14 - 10) / 2 = 2.
    Vector3 offset = parent->Rotation().Inverse().Rotate(world - parent->Position());
    Vector3 scale = parent->LossyScale();
    // A zero scale cannot be inverted, so that axis is divided by 1 instead.
    auto safe = [](float v) { return v == 0.0f ? 1.0f : v; };
    LocalPosition = {offset.x / safe(scale.x), offset.y / safe(scale.y), offset.z / safe(scale.z)};
}

void Transform::SetRotation(Quaternion world) {
    Transform* parent = Parent();
    // Rotation() puts the parent on the left of the product, so its inverse must go on the left
    // too.
    LocalRotation = parent != nullptr ? parent->Rotation().Inverse() * world : world;
}

}  // namespace Velmor::Engine
