/*
 * Keeps the open scenes and carries out loads and unloads one at a time. The load and unload calls
 * check a request and queue it with a shared SceneOperation; Step takes the oldest entry, and
 * Build or UnloadNow does the work. Build runs the builder on a scene not yet loaded, marks it
 * loaded so its hooks run, then calls the loaded handlers. Queued work and operations name a scene
 * by handle, since a pointer could outlive it. The front of the list is the first scene. There is
 * no lock, so calls belong on one thread.
 */
#include "engine/SceneManager.h"

#include <algorithm>

#include "engine/Guarded.h"
#include "engine/Host.h"
#include "engine/Logger.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace Velmor::Engine {

Scene* SceneOperation::GetScene() const {
    // Looked up afresh on each call, so the result turns null once the scene is gone. Handles
    // start at 1, so the 0 of a waiting or failed load matches nothing.
    return manager != nullptr ? manager->GetByHandle(handle) : nullptr;
}

SceneManager::SceneManager(Host& host) : host(host) {
    // Objects made before any load live in the start-up scene.
    AddStartUpScene();
}

SceneManager::~SceneManager() = default;

Scene& SceneManager::AddStartUpScene() {
    scenes.push_back(std::make_unique<Scene>(host, "", nextHandle++));
    Scene& scene = *scenes.back();
    // Set directly, without MarkLoaded, because the new scene has no objects to activate.
    scene.loaded = true;
    active = &scene;
    return scene;
}

void SceneManager::Register(std::string name, Builder builder) {
    // Registering a name again replaces its builder.
    builders[std::move(name)] = std::move(builder);
}

SceneManager::Builder SceneManager::FindBuilder(const std::string& name) const {
    // A registered builder wins over the resolver for the same name.
    if (const auto it = builders.find(name); it != builders.end()) {
        return it->second;
    }
    return resolver ? resolver(name) : Builder();
}

std::shared_ptr<SceneOperation> SceneManager::NewOperation() {
    auto operation = std::make_shared<SceneOperation>();
    operation->manager = this;
    return operation;
}

// Leaves the operation finished as well as failed, so a caller waiting on IsDone does not wait
// forever.
std::shared_ptr<SceneOperation> SceneManager::Fail(std::shared_ptr<SceneOperation> operation,
                                                   const std::string& why) {
    Logger::Error(why);
    operation->handle = 0;
    operation->failed = true;
    operation->done = true;
    return operation;
}

std::shared_ptr<SceneOperation> SceneManager::LoadAdditive(const std::string& name) {
    auto operation = NewOperation();
    if (!CanLoad(name)) {
        return Fail(std::move(operation), "Scene '" + name + "' is not registered");
    }
    pending.push_back(Pending{Work::Additive, name, 0, operation});
    return operation;
}

std::shared_ptr<SceneOperation> SceneManager::LoadSingle(const std::string& name) {
    auto operation = NewOperation();
    // The empty name is let through without a builder: it asks for an empty scene, as
    // ReloadFirstScene does before any single load.
    if (!name.empty() && !CanLoad(name)) {
        return Fail(std::move(operation), "Scene '" + name + "' is not registered");
    }
    // Recorded when the load is requested, not when it is built, and not for a name refused above.
    if (!firstScene) {
        firstScene = name;
    }
    pending.push_back(Pending{Work::Single, name, 0, operation});
    return operation;
}

std::shared_ptr<SceneOperation> SceneManager::ReloadFirstScene() {
    return LoadSingle(firstScene.value_or(""));
}

std::shared_ptr<SceneOperation> SceneManager::Unload(Scene& scene) {
    auto operation = NewOperation();
    if (&scene == scenes.front().get()) {
        return Fail(std::move(operation), "The first scene cannot be unloaded; reload it instead");
    }
    operation->handle = scene.Handle();
    pending.push_back(Pending{Work::Unload, scene.Name(), scene.Handle(), operation});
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
        // A scene still being built is not found by name, though GetByHandle does find it. Of
        // several loaded scenes with one name, the earliest opened is returned.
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
    // Taken off the queue before it runs, since builders and hooks may queue more work and
    // reallocate the vector.
    Pending next = std::move(pending.front());
    pending.erase(pending.begin());
    if (next.What != Work::Unload) {
        Build(next);
        return;
    }
    Scene* scene = GetByHandle(next.Handle);
    // The scene may have gone since the request, for example through a single load queued ahead of
    // this unload.
    if (scene == nullptr) {
        next.Operation->failed = true;
    } else {
        UnloadNow(*scene);
    }
    next.Operation->done = true;
}

void SceneManager::Build(Pending& next) {
    const bool single = next.What == Work::Single;
    // Looked up again because registrations can change while the load waits. This comes before any
    // teardown, so a name that no longer resolves leaves the open scenes standing.
    const Builder builder = FindBuilder(next.Name);
    if (!builder && !(single && next.Name.empty())) {
        Fail(next.Operation, "Scene '" + next.Name + "' is not registered");
        return;
    }
    if (single) {
        // Later scenes first, as at shutdown; loads asked for after this one still follow it.
        for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
            // RootObjects returns a separate list of pointers, so hooks that add or move roots do
            // not disturb this loop.
            for (SceneObject* root : (*it)->RootObjects()) {
                root->Teardown();
            }
            (*it)->loaded = false;
        }
        scenes.clear();
        active = nullptr;
    }
    // Handles are not reused: if the start-up scene was 1 and this one gets 2, an old operation
    // holding 1 finds nothing.
    auto created = std::make_unique<Scene>(host, next.Name, nextHandle++);
    Scene& scene = *created;
    scenes.push_back(std::move(created));
    if (single) {
        active = &scene;
    }
    next.Operation->handle = scene.Handle();
    std::string failure;
    bool built = true;
    if (builder) {
        try {
            builder(scene);
        } catch (const std::exception& error) {
            built = false;
            failure = error.what();
        } catch (...) {
            built = false;
            failure = "unknown error";
        }
    }
    if (!built) {
        // Nothing of a half-built scene has run a hook yet: it goes without any.
        UnloadNow(scene);
        Fail(next.Operation, "Scene '" + next.Name + "' failed to build: " + failure);
        return;
    }
    scene.MarkLoaded();
    // Marked done before the handlers run, so a handler that looks at the operation sees it
    // finished.
    next.Operation->done = true;
    // A copy, so handlers may add or remove handlers while running. One removed by an earlier
    // handler is still called this time.
    auto handlers = loadedHandlers;
    for (auto& entry : handlers) {
        auto& handler = entry.second;
        Guarded("scene loaded handler", [&] { handler(scene); });
    }
}

void SceneManager::UnloadNow(Scene& scene) {
    for (SceneObject* root : scene.RootObjects()) {
        root->Teardown();
    }
    scene.loaded = false;
    // Worked out before the erase, which destroys the scene.
    const bool wasActive = active == &scene;
    std::erase_if(scenes, [&scene](const auto& held) { return held.get() == &scene; });
    if (wasActive) {
        // The list is empty when a single load fails to build, because the old scenes are already
        // gone. A fresh start-up scene then takes over, so ActiveScene still has something to
        // return.
        active = scenes.empty() ? &AddStartUpScene() : scenes.front().get();
    }
}

void SceneManager::TearDownAll() {
    // Waiting loads and unloads are dropped, and their operations stay not done.
    pending.clear();
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
        for (SceneObject* root : (*it)->RootObjects()) {
            root->Teardown();
        }
    }
}

}  // namespace Velmor::Engine
