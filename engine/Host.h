#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"

namespace Velmor::Engine {

class ActionMap;
class DelayedCalls;
class DeviceIdentifier;
class DrawList;
class IAudioDevice;
class IFrameBackend;
class IGraphicsDevice;
class Input;
class MainThreadQueue;
class PlayerPrefs;
class Resources;
class TaskScheduler;
class Time;
class WebClient;

struct HostOptions {
    // Read-only app assets (resources live in its "Resources" folder); empty: "Assets" in the working folder.
    std::filesystem::path AssetsFolder;
    // The app's writable data folder (prefs, saves); empty: $XDG_DATA_HOME/velmor or ~/.local/share/velmor.
    std::filesystem::path WritableFolder;
    // Not owned; null: the steady clock.
    const IClock* Clock = nullptr;
    // The window backend's parts, not owned; null: headless (no frame backend, null devices).
    IFrameBackend* Backend = nullptr;
    IGraphicsDevice* Graphics = nullptr;
    IAudioDevice* Audio = nullptr;
};

// The engine instance: scenes, frame loop, time, tasks and services. One frame of Step() runs:
// the backend's event polling, input, the action map's update, web replies, main-thread work, delayed calls,
// OnSceneStart of new components, OnFrame, task waits, OnLateFrame, the backend's rendering of the draw list,
// OnImmediateGui (when enabled), end-of-frame waits (the frame is drawn, not yet shown), scene loads
// and unloads, destruction, audio, the backend's presenting.
class Host {
public:
    explicit Host(HostOptions options = {});
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();

    // The most recently created host still alive, whatever order hosts go in (the services that
    // the app reaches statically use it).
    static Host* Current();

    Time& GetTime() { return *time; }
    TaskScheduler& Tasks() { return *tasks; }
    DelayedCalls& Delayed() { return *delayed; }
    MainThreadQueue& MainThread() { return *mainThread; }
    SceneManager& Scenes() { return *scenes; }
    PlayerPrefs& Prefs() { return *prefs; }
    Resources& GetResources() { return *resources; }
    WebClient& Web() { return *web; }
    Input& GetInput() { return *input; }
    // The game's actions over the input state, updated right after it every frame.
    ActionMap& Actions() { return *actions; }
    // What the components draw this frame; cleared when the frame begins.
    DrawList& Draw() { return *drawList; }
    IGraphicsDevice& Graphics() { return *graphics; }
    IAudioDevice& Audio() { return *audio; }
    const std::filesystem::path& AssetsFolder() const { return assetsFolder; }
    const std::filesystem::path& WritableFolder() const { return writableFolder; }
    // Stable for this device and app (kept in the writable folder, beside the prefs).
    const std::string& DeviceUniqueIdentifier();

    SceneObject& CreateObject(std::string name);
    // A copy of the object, its components and children, under the parent (or a root of the active scene).
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    // Takes effect at the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);

    // Active objects only.
    SceneObject* Find(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Scene* scene : scenes->Scenes()) {
            if (!scene->IsLoaded()) {
                continue;
            }
            for (SceneObject* root : scene->RootObjects()) {
                if (T* found = root->GetComponentInChildren<T>(includeInactive)) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (Scene* scene : scenes->Scenes()) {
            if (!scene->IsLoaded()) {
                continue;
            }
            for (SceneObject* root : scene->RootObjects()) {
                auto more = root->GetComponentsInChildren<T>(includeInactive);
                found.insert(found.end(), more.begin(), more.end());
            }
        }
        return found;
    }

    void Step();
    void SetFocus(bool focused);
    void SetPaused(bool paused);
    bool ImmediateGuiEnabled = false;

private:
    friend class SceneObject;
    friend class Component;
    friend class SceneManager;

    void RegisterActive(Component& component);
    void UnregisterActive(Component& component);
    void QueueStart(Component& component);
    void RunStarts();
    void ProcessDestroys();
    void DestroyComponentNow(Component& component);
    void Compact();
    // Runs a hook on each component active when the pass begins, each failure logged with whose
    // it was; components activated during the pass wait for the next one.
    template <class Hook>
    void ForEachFrameComponent(std::string_view hook, Hook&& run);

    std::filesystem::path assetsFolder;
    std::filesystem::path writableFolder;
    std::unique_ptr<IClock> ownClock;
    const IClock* clock;
    std::unique_ptr<Time> time;
    std::unique_ptr<TaskScheduler> tasks;
    std::unique_ptr<DelayedCalls> delayed;
    std::unique_ptr<MainThreadQueue> mainThread;
    std::unique_ptr<PlayerPrefs> prefs;
    std::unique_ptr<DeviceIdentifier> deviceIdentifier;
    std::unique_ptr<Resources> resources;
    std::unique_ptr<WebClient> web;
    std::unique_ptr<SceneManager> scenes;
    std::unique_ptr<Input> input;
    std::unique_ptr<ActionMap> actions;
    std::unique_ptr<DrawList> drawList;
    std::unique_ptr<IGraphicsDevice> ownGraphics;
    std::unique_ptr<IAudioDevice> ownAudio;
    IFrameBackend* backend;
    IGraphicsDevice* graphics;
    IAudioDevice* audio;
    std::vector<Component*> frameComponents;
    bool frameComponentsDirty = false;
    std::vector<Ref<Component>> pendingStarts;
    std::vector<Ref<SceneObject>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;
};

}  // namespace Velmor::Engine
