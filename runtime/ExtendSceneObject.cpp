/*
 * Small helpers that apply a change to an object and what lies below it, reset a transform, or
 * search a transform tree by name.
 */
#include "runtime/ExtendSceneObject.h"

#include "engine/TrailRenderer.h"

namespace Velmor {

void ExtendSceneObject::SetLayerRecursively(Engine::SceneObject& object, int layer) {
    object.Visit(true, [layer](Engine::SceneObject& node) {
        node.Layer = layer;
        return true;
    });
}

void ExtendSceneObject::Clear(Engine::SceneObject& object) {
    for (Engine::TrailRenderer* trail : object.GetComponentsInChildren<Engine::TrailRenderer>()) {
        if (trail->IsActiveAndEnabled()) {
            trail->Clear();
        }
    }
}

void ExtendTransform::Reset(Engine::Transform& transform) {
    // These are local values, so the object lands on its parent's origin and takes on its rotation
    // and scale.
    transform.LocalPosition = Engine::Vector3::Zero();
    transform.LocalRotation = Engine::Quaternion::Identity();
    transform.LocalScale = Engine::Vector3::One();
}

Engine::Transform* ExtendTransform::DeepFind(Engine::Transform& parent, std::string_view name) {
    if (Engine::Transform* direct = parent.Find(name)) {
        return direct;
    }
    // Goes depth first: a match deep below child 0 wins over one right under child 1.
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
        if (Engine::Transform* found = DeepFind(parent.GetChild(i), name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace Velmor
