#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmor::Engine {

class Host;
class Scene;
class SceneManager;

// Progress of one scene load or unload. A load that cannot be carried out (no builder for the
// name, or a builder that throws) ends done and failed, with no scene; a waiting caller reads that.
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

// The one registry of scenes: builders registered by name, and a resolver for the names that
// come from data (a part's model scene, an arena) that no one registers one by one. Loads are
// additive, or single (every open scene goes first); each pending load or unload is carried out
// in the scene step of a later frame, one per frame.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    using LoadedHandler = std::function<void(Scene&)>;
    // The builder for a name no builder is registered under; an empty one when there is no such scene.
    using Resolver = std::function<Builder(const std::string& name)>;

    explicit SceneManager(Host& host);
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    ~SceneManager();

    void Register(std::string name, Builder builder);
    bool IsRegistered(const std::string& name) const { return builders.contains(name); }
    void SetResolver(Resolver value) { resolver = std::move(value); }
    // Registered, or known to the resolver.
    bool CanLoad(const std::string& name) const { return static_cast<bool>(FindBuilder(name)); }

    // A name that cannot be loaded fails at once (logged); a builder that throws fails the load
    // in its scene step, and the half-built scene is discarded without running its hooks.
    std::shared_ptr<SceneOperation> LoadAdditive(const std::string& name);
    // Tears down every open scene, the first one included, then builds this one as the first,
    // active scene; the first call names the app's first scene.
    std::shared_ptr<SceneOperation> LoadSingle(const std::string& name);
    // Runs the app's start-up again: the first scene loaded single (the start-up scene, built
    // empty, before any single load).
    std::shared_ptr<SceneOperation> ReloadFirstScene();
    // The first scene is never unloaded on its own; reload it instead.
    std::shared_ptr<SceneOperation> Unload(Scene& scene);

    // Every open scene, the first scene first.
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
    enum class Work { Additive, Single, Unload };
    struct Pending {
        Work What;
        std::string Name;
        int Handle;
        std::shared_ptr<SceneOperation> Operation;
    };
    std::shared_ptr<SceneOperation> NewOperation();
    std::shared_ptr<SceneOperation> Fail(std::shared_ptr<SceneOperation> operation, const std::string& why);
    Builder FindBuilder(const std::string& name) const;
    void Build(Pending& next);
    void UnloadNow(Scene& scene);
    // The start-up scene: empty, loaded, the first and active one.
    Scene& AddStartUpScene();

    Host& host;
    std::map<std::string, Builder> builders;
    Resolver resolver;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<Pending> pending;
    std::vector<std::pair<int, LoadedHandler>> loadedHandlers;
    Scene* active = nullptr;
    std::optional<std::string> firstScene;
    int nextHandle = 1;
    int nextHandlerId = 1;
};

}  // namespace Velmor::Engine
