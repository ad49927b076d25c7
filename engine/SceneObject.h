/*
 * Defines the node of the scene tree: each object owns its children and components through
 * unique_ptr and points back to its parent and scene with raw pointers. AddComponent builds a
 * component, records how to copy it and passes it to Attach; the lookups search the same list by
 * dynamic type. Subtree lookups and both Visit overloads go through VisitTree, which decides what
 * is skipped and when to stop. Destruction shows in two flags: IsDestroyed reports either, while
 * the walk tests only destroyed, and only on children.
 */
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace Velmor::Engine {

class Host;
class Scene;

// A node of a scene: name, active flag, layer, tag, placement, components and children.
// Objects are created through a Scene, a parent object or Host::Instantiate and owned by their parent.
class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    int Layer = 0;
    std::string Tag = "Untagged";

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value);
    bool IsDestroyed() const { return destroyed || pendingDestroy; }

    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }
    SceneObject* Parent() const { return parent; }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children; }
    SceneObject& CreateChild(std::string childName);
    // Moves this object under another parent (or to its scene's roots with nullptr).
    void SetParent(SceneObject* newParent, bool keepWorldPlacement = true);
    Scene& GetScene() const { return *scene; }
    Host& GetHost() const;

    template <std::derived_from<Component> T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        // The concrete type is known only here, so the copy function is stored now, before the
        // component is handled through its base pointer. The branch is dropped for a T without a
        // copy constructor, because the make_unique call would not compile for it.
        if constexpr (std::is_copy_constructible_v<T>) {
            component->cloner = [](const Component& source) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(source));
            };
        }
        Attach(std::move(component));
        return added;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& component : components) {
            // dynamic_cast lets T be a base class or an interface beside Component: asking for
            // ITimelinePlayer finds a TimelinePlayer. The first match in list order wins, and
            // components waiting for destruction are passed over.
            if (auto* found = dynamic_cast<T*>(component.get());
                found != nullptr && !component->pendingDestroy) {
                return found;
            }
        }
        return nullptr;
    }

    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Visit(includeInactive, [&](const SceneObject& node) {
            // Returning false ends the walk, so found keeps the first match; in a walk without
            // one, the last node visited leaves it null.
            found = node.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        Visit(includeInactive, [&](const SceneObject& node) {
            for (const auto& component : node.components) {
                if (auto* typed = dynamic_cast<T*>(component.get());
                    typed != nullptr && !component->pendingDestroy) {
                    found.push_back(typed);
                }
            }
            return true;
        });
        return found;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    std::weak_ptr<void> LifeToken() const { return life; }

    // Depth-first, this object first; stops when the visitor returns false. Inactive subtrees are
    // skipped unless asked for.
    template <class Visitor>
    bool Visit(bool includeInactive, Visitor&& visitor) const {
        return VisitTree(*this, includeInactive, visitor);
    }
    template <class Visitor>
    bool Visit(bool includeInactive, Visitor&& visitor) {
        return VisitTree(*this, includeInactive, visitor);
    }

    // A copy of the object, its components and children, under `parent` (or a root of `scene`);
    // the copy's hooks run once it is whole.
    static SceneObject& Clone(const SceneObject& original, Scene& scene, SceneObject* parent);

private:
    friend class Host;
    friend class Scene;
    friend class Component;
    friend class SceneManager;

    void Attach(std::unique_ptr<Component> component);
    void RefreshActivation();
    void RefreshComponent(Component& component, bool objectActive);
    void Teardown();
    std::unique_ptr<SceneObject> DetachFromOwner();
    void CopyTreeFrom(const SceneObject& original);

    // Visit for both constnesses: Self is SceneObject or const SceneObject.
    template <class Self, class Visitor>
    static bool VisitTree(Self& node, bool includeInactive, Visitor& visitor) {
        // Returning true prunes only this subtree; the walk goes on with the siblings.
        if (!includeInactive && !node.ActiveInHierarchy()) {
            return true;
        }
        if (!visitor(node)) {
            return false;
        }
        // Indexing with a fresh size check keeps the loop valid when the visitor adds children and
        // the vector reallocates; children appended to this node are visited too. The child
        // reference names the heap object, not the vector slot.
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            Self& child = *node.children[i];
            if (!child.destroyed && !VisitTree(child, includeInactive, visitor)) {
                return false;
            }
        }
        return true;
    }

    Scene* scene;
    std::string name;
    Transform transform;
    SceneObject* parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    // Holds no data: only its reference count matters. LifeToken hands out weak pointers to it,
    // which let a holder notice the object's end without keeping it alive.
    std::shared_ptr<char> life = std::make_shared<char>();
    bool activeSelf = true;
    bool destroyed = false;
    bool pendingDestroy = false;
};

}  // namespace Velmor::Engine
