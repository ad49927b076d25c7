#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/DelayedCalls.h"
#include "engine/Host.h"
#include "engine/Scene.h"
#include "engine/TaskScheduler.h"

namespace Velmor::Engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene(&scene), name(std::move(name)), transform(*this) {}

SceneObject::~SceneObject() = default;

Host& SceneObject::GetHost() const {
    return scene->GetHost();
}

bool SceneObject::ActiveInHierarchy() const {
    if (!activeSelf || destroyed) {
        return false;
    }
    return parent != nullptr ? parent->ActiveInHierarchy() : scene->IsLoaded();
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value || destroyed) {
        return;
    }
    activeSelf = value;
    RefreshActivation();
}

SceneObject& SceneObject::CreateChild(std::string childName) {
    auto child = std::make_unique<SceneObject>(*scene, std::move(childName));
    SceneObject& created = *child;
    created.parent = this;
    created.activeSelf = false;
    children.push_back(std::move(child));
    created.SetActive(true);
    return created;
}

std::unique_ptr<SceneObject> SceneObject::DetachFromOwner() {
    auto& owner = parent != nullptr ? parent->children : scene->roots;
    auto it =
        std::find_if(owner.begin(), owner.end(), [this](const auto& node) { return node.get() == this; });
    if (it == owner.end()) {
        return nullptr;
    }
    auto detached = std::move(*it);
    owner.erase(it);
    return detached;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPlacement) {
    if (newParent == parent || destroyed) {
        return;
    }
    for (SceneObject* node = newParent; node != nullptr; node = node->parent) {
        if (node == this) {
            return;  // would make a cycle
        }
    }
    Vector3 position = transform.Position();
    Quaternion rotation = transform.Rotation();
    auto self = DetachFromOwner();
    if (!self) {
        return;
    }
    parent = newParent;
    if (newParent != nullptr) {
        scene = newParent->scene;
        newParent->children.push_back(std::move(self));
    } else {
        scene->roots.push_back(std::move(self));
    }
    if (keepWorldPlacement) {
        transform.SetPosition(position);
        transform.SetRotation(rotation);
    }
    RefreshActivation();
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& attached = *component;
    attached.object = this;
    components.push_back(std::move(component));
    RefreshComponent(attached, ActiveInHierarchy());
}

void SceneObject::RefreshActivation() {
    for (std::size_t i = 0; i < components.size(); ++i) {
        RefreshComponent(*components[i], ActiveInHierarchy());
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        children[i]->RefreshActivation();
    }
}

void SceneObject::RefreshComponent(Component& component, bool objectActive) {
    if (component.destroyed) {
        return;
    }
    Host& host = GetHost();
    if (objectActive && !component.created) {
        component.created = true;
        Host::Guarded("OnCreated", [&] { component.OnCreated(); });
        objectActive = ActiveInHierarchy();
    }
    bool shouldBeActive = objectActive && component.enabled && !component.destroyed;
    if (shouldBeActive && !component.active) {
        component.active = true;
        host.RegisterActive(component);
        Host::Guarded("OnActivated", [&] { component.OnActivated(); });
        if (!component.started) {
            host.QueueStart(component);
        }
    } else if (!shouldBeActive && component.active) {
        component.active = false;
        host.UnregisterActive(component);
        // Disabling the component alone leaves its tasks running (see Component::StartTask).
        if (!objectActive) {
            host.Tasks().StopAll(component);
        }
        Host::Guarded("OnDeactivated", [&] { component.OnDeactivated(); });
    } else if (!objectActive) {
        host.Tasks().StopAll(component);
    }
}

void SceneObject::Teardown() {
    if (destroyed) {
        return;
    }
    destroyed = true;
    // The whole subtree is now inactive: OnDeactivated first, then OnTeardown, top-down.
    RefreshActivation();
    Visit(true, [](const SceneObject& constNode) {
        auto& node = const_cast<SceneObject&>(constNode);
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            node.GetHost().DestroyComponentNow(*node.components[i]);
        }
        node.destroyed = true;
        node.life.reset();
        return true;
    });
}

}  // namespace Velmor::Engine
