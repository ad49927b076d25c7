/*
 * Owns the root objects of one scene and lets their hooks run once the scene is marked loaded.
 */
#include "engine/Scene.h"

#include "engine/SceneObject.h"

namespace Velmor::Engine {

Scene::Scene(Host& host, std::string name, int handle) : host(host), name(std::move(name)), handle(handle) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string objectName) {
    // Built inactive so its hooks run only once it is in place.
    auto object = std::make_unique<SceneObject>(*this, std::move(objectName));
    SceneObject& created = *object;
    // SetActive does nothing when the flag already matches, so it is cleared first to make the
    // call below count.
    created.activeSelf = false;
    roots.push_back(std::move(object));
    created.SetActive(true);
    return created;
}

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> result;
    result.reserve(roots.size());
    for (const auto& root : roots) {
        if (!root->IsDestroyed()) {
            result.push_back(root.get());
        }
    }
    return result;
}

void Scene::MarkLoaded() {
    // Must come before the loop, because a root counts as active only in a loaded scene.
    loaded = true;
    // Indexed because a hook may create roots and reallocate the vector; roots added that way are
    // visited too.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        roots[i]->RefreshActivation();
    }
}

}  // namespace Velmor::Engine
