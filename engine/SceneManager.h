#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Engine {

class Host;
class Scene;
class SceneManager;

// Progress of one scene load or unload; done in the frame the scene step handled it.
class SceneOperation {
public:
    bool IsDone() const { return done; }
    bool Failed() const { return failed; }
    // The loaded scene, while it is loaded.
    Scene* GetScene() const;

private:
    friend class SceneManager;
    SceneManager* manager = nullptr;
    int handle = 0;
    bool done = false;
    bool failed = false;
};

// Scenes are registered by name with a builder that creates their objects. Loads are additive; each
// pending load or unload is carried out in the scene step of a later frame, one per frame.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    using LoadedHandler = std::function<void(Scene&)>;

    explicit SceneManager(Host& host);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    void Register(std::string name, Builder builder);
    bool IsRegistered(const std::string& name) const { return builders.contains(name); }

    std::shared_ptr<SceneOperation> LoadAdditive(const std::string& name);
    std::shared_ptr<SceneOperation> Unload(Scene& scene);

    // Every open scene, the start-up scene first.
    std::vector<Scene*> Scenes() const;
    Scene* GetByName(const std::string& name) const;
    Scene* GetByHandle(int handle) const;
    Scene& ActiveScene() const { return *active; }
    void SetActiveScene(Scene& scene) { active = &scene; }

    int AddLoadedHandler(LoadedHandler handler);
    void RemoveLoadedHandler(int id);

    void Step();
    // Tears every scene down, hooks included (the host's shutdown).
    void TearDownAll();

private:
    struct Pending {
        bool Load;
        std::string Name;
        int Handle;
        std::shared_ptr<SceneOperation> Operation;
    };
    void UnloadNow(Scene& scene);

    Host& host;
    std::map<std::string, Builder> builders;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<Pending> pending;
    std::vector<std::pair<int, LoadedHandler>> loadedHandlers;
    Scene* active = nullptr;
    int nextHandle = 1;
    int nextHandlerId = 1;
};

}  // namespace Velmor::Engine
