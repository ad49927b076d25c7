/*
 * Runs the object tree of a scene: ownership, activation, teardown and copying. Each node owns its
 * components and children, and a root is owned by its scene. Changes to a node's flag, parent or
 * components lead to RefreshComponent, which compares what a component should be with what it is
 * and runs the hooks for the difference. New nodes are put in place while inactive and switched on
 * last, so their hooks see them attached. Hooks can change the tree while it is being walked, so
 * flags are set before a hook runs and read again after OnCreated.
 */
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/DelayedCalls.h"
#include "engine/Guarded.h"
#include "engine/Host.h"
#include "engine/Logger.h"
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
    // Each level asks its parent and only a root asks the scene, so one inactive or destroyed
    // ancestor, or a scene not yet loaded, makes the whole branch inactive.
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

// Hands ownership of this node to the caller, who must store it or the node is destroyed. Null
// means its owner's list does not hold it.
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
    // Starts at the new parent itself, so making a node its own parent is refused too.
    for (SceneObject* node = newParent; node != nullptr; node = node->parent) {
        if (node == this) {
            return;  // would make a cycle
        }
    }
    // World placement has to be read while the old parent is still set.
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
    // Otherwise the local values stay as they are and are taken relative to the new parent.
    if (keepWorldPlacement) {
        transform.SetPosition(position);
        transform.SetRotation(rotation);
    }
    // The new branch may differ in activity from the old one, so hooks may run here.
    RefreshActivation();
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& attached = *component;
    // Set before the refresh, because OnCreated and OnActivated may run inside it.
    attached.object = this;
    components.push_back(std::move(component));
    RefreshComponent(attached, ActiveInHierarchy());
}

void SceneObject::RefreshActivation() {
    // Indexed because hooks may attach components or create children. Activity is asked again for
    // each component, since the hook of an earlier one may have switched the object off.
    for (std::size_t i = 0; i < components.size(); ++i) {
        RefreshComponent(*components[i], ActiveInHierarchy());
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        children[i]->RefreshActivation();
    }
}

// Can be repeated freely: when the component already matches its wanted state, no hook runs.
void SceneObject::RefreshComponent(Component& component, bool objectActive) {
    if (component.destroyed) {
        return;
    }
    Host& host = GetHost();
    if (objectActive && !component.created) {
        // Set before the hook, so a refresh started from inside OnCreated does not run it a second
        // time.
        component.created = true;
        Guarded("OnCreated", &component, [&] { component.OnCreated(); });
        // OnCreated may have deactivated or torn down its own object.
        objectActive = ActiveInHierarchy();
    }
    // The enabled flag matters only from here on: a disabled component on an active object still
    // gets OnCreated.
    bool shouldBeActive = objectActive && component.enabled && !component.destroyed;
    if (shouldBeActive && !component.active) {
        component.active = true;
        host.RegisterActive(component);
        Guarded("OnActivated", &component, [&] { component.OnActivated(); });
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
        Guarded("OnDeactivated", &component, [&] { component.OnDeactivated(); });
    } else if (!objectActive) {
        host.Tasks().StopAll(component);
    }
}

void SceneObject::Teardown() {
    if (destroyed) {
        return;
    }
    // Setting the flag on the top node is enough to make its descendants inactive, as they ask
    // upwards; their own flags are set in the visit below.
    destroyed = true;
    // The whole subtree is now inactive: OnDeactivated first, then OnTeardown, top-down.
    RefreshActivation();
    Visit(true, [](SceneObject& node) {
        for (std::size_t i = 0; i < node.components.size(); ++i) {
            node.GetHost().DestroyComponentNow(*node.components[i]);
        }
        node.destroyed = true;
        // Dropping the token turns Ref handles to this node empty. The node itself stays in its
        // owner's list, so code walking the tree has to skip destroyed nodes.
        node.life.reset();
        return true;
    });
}

SceneObject& SceneObject::Clone(const SceneObject& original, Scene& scene, SceneObject* parent) {
    // Only the top is renamed: "Rock" becomes "Rock(Clone)", while its children keep their names.
    auto top = std::make_unique<SceneObject>(scene, original.Name() + "(Clone)");
    SceneObject& copy = *top;
    copy.activeSelf = false;
    copy.parent = parent;
    if (parent != nullptr) {
        parent->children.push_back(std::move(top));
    } else {
        scene.roots.push_back(std::move(top));
    }
    // The tree is copied while the top is inactive, so no hook sees a half-built copy.
    copy.CopyTreeFrom(original);
    // Hooks for the whole copy start here. If the original is switched off, the copy stays off and
    // none run.
    copy.SetActive(original.activeSelf);
    return copy;
}

void SceneObject::CopyTreeFrom(const SceneObject& original) {
    Layer = original.Layer;
    Tag = original.Tag;
    transform.LocalPosition = original.transform.LocalPosition;
    transform.LocalRotation = original.transform.LocalRotation;
    transform.LocalScale = original.transform.LocalScale;
    for (const auto& component : original.components) {
        if (component->destroyed) {
            continue;
        }
        if (!component->cloner) {
            Logger::Warning("Instantiate: a component of " + original.Name() + " cannot be copied");
            continue;
        }
        auto cloned = component->cloner(*component);
        // Passed on so that the copy can itself be cloned.
        cloned->cloner = component->cloner;
        Attach(std::move(cloned));
    }
    for (const auto& child : original.children) {
        if (child->IsDestroyed()) {
            continue;
        }
        auto node = std::make_unique<SceneObject>(*scene, child->Name());
        SceneObject& made = *node;
        made.parent = this;
        // Set directly, not through SetActive, which would start a refresh for each node; the one
        // on the top covers them all.
        made.activeSelf = child->activeSelf;
        children.push_back(std::move(node));
        made.CopyTreeFrom(*child);
    }
}

}  // namespace Velmor::Engine
