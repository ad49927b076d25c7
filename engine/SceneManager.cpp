#include "engine/SceneManager.h"

#include <algorithm>

#include "engine/Host.h"
#include "engine/Logger.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace Velmor::Engine {

Scene* SceneOperation::GetScene() const {
    return manager != nullptr ? manager->GetByHandle(handle) : nullptr;
}

SceneManager::SceneManager(Host& host) : host(host) {
    // The start-up scene: objects made before any load live here.
    scenes.push_back(std::make_unique<Scene>(host, "", nextHandle++));
    scenes.back()->loaded = true;
    active = scenes.back().get();
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(std::string name, Builder builder) {
    builders[std::move(name)] = std::move(builder);
}

std::shared_ptr<SceneOperation> SceneManager::LoadAdditive(const std::string& name) {
    auto operation = std::make_shared<SceneOperation>();
    operation->manager = this;
    if (!builders.contains(name)) {
        Logger::Error("Scene '" + name + "' is not registered");
        operation->failed = true;
        operation->done = true;
        return operation;
    }
    pending.push_back(Pending{true, name, 0, operation});
    return operation;
}

std::shared_ptr<SceneOperation> SceneManager::Unload(Scene& scene) {
    auto operation = std::make_shared<SceneOperation>();
    operation->manager = this;
    operation->handle = scene.Handle();
    if (&scene == scenes.front().get()) {
        Logger::Error("The start-up scene cannot be unloaded");
        operation->failed = true;
        operation->done = true;
        return operation;
    }
    pending.push_back(Pending{false, scene.Name(), scene.Handle(), operation});
    return operation;
}

std::vector<Scene*> SceneManager::Scenes() const {
    std::vector<Scene*> result;
    result.reserve(scenes.size());
    for (const auto& scene : scenes) {
        result.push_back(scene.get());
    }
    return result;
}

Scene* SceneManager::GetByName(const std::string& name) const {
    for (const auto& scene : scenes) {
        if (scene->Name() == name && scene->IsLoaded()) {
            return scene.get();
        }
    }
    return nullptr;
}

Scene* SceneManager::GetByHandle(int handle) const {
    for (const auto& scene : scenes) {
        if (scene->Handle() == handle) {
            return scene.get();
        }
    }
    return nullptr;
}

int SceneManager::AddLoadedHandler(LoadedHandler handler) {
    loadedHandlers.emplace_back(nextHandlerId, std::move(handler));
    return nextHandlerId++;
}

void SceneManager::RemoveLoadedHandler(int id) {
    std::erase_if(loadedHandlers, [id](const auto& entry) { return entry.first == id; });
}

void SceneManager::Step() {
    if (pending.empty()) {
        return;
    }
    Pending next = std::move(pending.front());
    pending.erase(pending.begin());
    if (!next.Load) {
        Scene* scene = GetByHandle(next.Handle);
        if (scene == nullptr) {
            next.Operation->failed = true;
        } else {
            UnloadNow(*scene);
        }
        next.Operation->done = true;
        return;
    }
    auto created = std::make_unique<Scene>(host, next.Name, nextHandle++);
    Scene& scene = *created;
    scenes.push_back(std::move(created));
    next.Operation->handle = scene.Handle();
    Host::Guarded("scene builder " + next.Name, [&] { builders.at(next.Name)(scene); });
    scene.MarkLoaded();
    next.Operation->done = true;
    auto handlers = loadedHandlers;
    for (auto& entry : handlers) {
        auto& handler = entry.second;
        Host::Guarded("scene loaded handler", [&] { handler(scene); });
    }
}

void SceneManager::UnloadNow(Scene& scene) {
    for (SceneObject* root : scene.RootObjects()) {
        root->Teardown();
    }
    scene.loaded = false;
    if (active == &scene) {
        active = scenes.front().get();
    }
    std::erase_if(scenes, [&scene](const auto& held) { return held.get() == &scene; });
}

void SceneManager::TearDownAll() {
    pending.clear();
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
        for (SceneObject* root : (*it)->RootObjects()) {
            root->Teardown();
        }
    }
}

}  // namespace Velmor::Engine
