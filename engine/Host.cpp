/*
 * Owns the engine's services and drives them from Step, one frame at a time. Active components sit
 * in a flat list that the hook passes walk by index. Deactivation only blanks a slot and Destroy
 * only queues, so hooks can do both in the middle of a pass; ProcessDestroys and then Compact
 * settle the changes near the end of the frame. Hooks run through Guarded, so one that throws is
 * logged and the rest still run.
 */
#include "engine/Host.h"

#include <cstdlib>

#include "engine/DelayedCalls.h"
#include "engine/DeviceIdentifier.h"
#include "engine/FrameBackend.h"
#include "engine/Guarded.h"
#include "engine/Logger.h"
#include "engine/MainThreadQueue.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/TaskScheduler.h"
#include "engine/Time.h"
#include "engine/WebClient.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/graphics/DrawList.h"
#include "engine/graphics/IGraphicsDevice.h"
#include "engine/input/ActionMap.h"
#include "engine/input/Input.h"

namespace Velmor::Engine {

namespace {

// The live hosts, oldest first.
std::vector<Host*>& Hosts() {
    // Built on first use, so it exists before any host registers, even one created during static
    // initialisation.
    static std::vector<Host*> hosts;
    return hosts;
}

// A variable that is set but empty counts as unset; with neither variable usable, the data goes
// under the working folder.
std::filesystem::path DefaultWritableFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        return std::filesystem::path(data) / "velmor";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "velmor";
    }
    return std::filesystem::current_path() / "velmor-data";
}

}  // namespace

// Members are initialised in the order the header declares them, so input must stay before the
// action map that refers to it, and the owned devices before the pointers that may fall back on
// them.
Host::Host(HostOptions options)
    : assetsFolder(options.AssetsFolder.empty() ? std::filesystem::path("Assets") : options.AssetsFolder),
      writableFolder(options.WritableFolder.empty() ? DefaultWritableFolder() : options.WritableFolder),
      input(std::make_unique<Input>()),
      actions(std::make_unique<ActionMap>(*input)),
      drawList(std::make_unique<DrawList>()),
      ownGraphics(options.Graphics == nullptr ? std::make_unique<NullGraphicsDevice>() : nullptr),
      ownAudio(options.Audio == nullptr ? std::make_unique<NullAudioDevice>() : nullptr),
      backend(options.Backend),
      graphics(options.Graphics != nullptr ? options.Graphics : ownGraphics.get()),
      audio(options.Audio != nullptr ? options.Audio : ownAudio.get()) {
    if (options.Clock == nullptr) {
        ownClock = std::make_unique<SteadyClock>();
        clock = ownClock.get();
    } else {
        clock = options.Clock;
    }
    // With an error code the call reports instead of throwing, and the host carries on without the
    // folder.
    std::error_code error;
    std::filesystem::create_directories(writableFolder, error);
    if (error) {
        Logger::Error("Cannot create the data folder " + writableFolder.string() + ": " + error.message());
    }
    // Time comes first because the scheduler and the delayed calls are built on it; the scene
    // manager comes last because it receives this host.
    time = std::make_unique<Time>(*clock);
    tasks = std::make_unique<TaskScheduler>(*time);
    delayed = std::make_unique<DelayedCalls>(*time);
    mainThread = std::make_unique<MainThreadQueue>();
    prefs = std::make_unique<PlayerPrefs>(writableFolder / "prefs.json");
    deviceIdentifier = std::make_unique<DeviceIdentifier>(writableFolder / "device-id");
    resources = std::make_unique<Resources>(assetsFolder / "Resources");
    web = std::make_unique<WebClient>(assetsFolder);
    scenes = std::make_unique<SceneManager>(*this);
    // Registered once all services exist, so Current never hands out a half-built host.
    Hosts().push_back(this);
}

Host::~Host() {
    // Scenes are torn down while every service still exists, and prefs are saved afterwards so
    // that changes made during the teardown are included.
    scenes->TearDownAll();
    web->CancelAll();
    prefs->Save();
    // Left to the default reverse order of declaration, the draw list, actions and input would go
    // before the scenes; the explicit reset releases the scenes first.
    scenes.reset();
    tasks.reset();
    std::erase(Hosts(), this);
}

const std::string& Host::DeviceUniqueIdentifier() {
    return deviceIdentifier->Value();
}

Host* Host::Current() {
    return Hosts().empty() ? nullptr : Hosts().back();
}

SceneObject& Host::CreateObject(std::string name) {
    return scenes->ActiveScene().CreateObject(std::move(name));
}

SceneObject& Host::Instantiate(const SceneObject& original, SceneObject* parent) {
    // With a parent, the copy joins the parent's scene, which need not be the active one.
    return SceneObject::Clone(original, parent != nullptr ? parent->GetScene() : scenes->ActiveScene(),
                              parent);
}

void Host::Destroy(SceneObject& object) {
    if (object.IsDestroyed()) {
        return;
    }
    object.pendingDestroy = true;
    destroyObjects.emplace_back(&object);
}

void Host::Destroy(Component& component) {
    if (component.destroyed || component.pendingDestroy) {
        return;
    }
    // A second Destroy in the same frame finds this flag and returns, so the component is queued
    // once.
    component.pendingDestroy = true;
    destroyComponents.emplace_back(&component);
}

// Scenes and their roots are searched in order, and the first root holding a match ends the
// search; null when there is none.
SceneObject* Host::Find(std::string_view name) const {
    SceneObject* found = nullptr;
    for (Scene* scene : scenes->Scenes()) {
        for (SceneObject* root : scene->RootObjects()) {
            root->Visit(false, [&](SceneObject& node) {
                if (node.Name() == name && !node.IsDestroyed()) {
                    found = &node;
                }
                return found == nullptr;
            });
            if (found != nullptr) {
                return found;
            }
        }
    }
    return nullptr;
}

std::vector<SceneObject*> Host::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    for (Scene* scene : scenes->Scenes()) {
        for (SceneObject* root : scene->RootObjects()) {
            root->Visit(false, [&](SceneObject& node) {
                if (node.Tag == tag && !node.IsDestroyed()) {
                    found.push_back(&node);
                }
                return true;
            });
        }
    }
    return found;
}

SceneObject* Host::FindWithTag(std::string_view tag) const {
    auto found = FindObjectsWithTag(tag);
    return found.empty() ? nullptr : found.front();
}

void Host::RegisterActive(Component& component) {
    // Remembering the index lets UnregisterActive find the entry without a search.
    component.frameSlot = frameComponents.size();
    frameComponents.push_back(&component);
}

void Host::UnregisterActive(Component& component) {
    // The slot alone proves nothing: a component that was never registered has slot 0, which may
    // belong to another, so the pointer is compared too. The entry is blanked, not erased, to keep
    // the other indexes valid during a pass.
    if (component.frameSlot < frameComponents.size() && frameComponents[component.frameSlot] == &component) {
        frameComponents[component.frameSlot] = nullptr;
        frameComponentsDirty = true;
    }
}

void Host::QueueStart(Component& component) {
    pendingStarts.emplace_back(&component);
}

void Host::RunStarts() {
    // OnSceneStart may queue more components. The size is read again each round, so they start in
    // this same pass, and indexing survives the vector's growth.
    for (std::size_t i = 0; i < pendingStarts.size(); ++i) {
        Component* component = pendingStarts[i].Get();
        if (component == nullptr || component->started || !component->active) {
            continue;
        }
        // Set before the hook runs, so a component queued twice, or one whose hook throws, is not
        // started again.
        component->started = true;
        Guarded("OnSceneStart", component, [&] { component->OnSceneStart(); });
    }
    // Components that were inactive when their turn came wait for their next activation.
    pendingStarts.clear();
}

void Host::DestroyComponentNow(Component& component) {
    if (component.destroyed) {
        return;
    }
    if (component.active) {
        // Cleared before OnDeactivated, so the hook already sees the component as inactive.
        component.active = false;
        UnregisterActive(component);
        tasks->StopAll(component);
        Guarded("OnDeactivated", &component, [&] { component.OnDeactivated(); });
    }
    if (component.created) {
        Guarded("OnTeardown", &component, [&] { component.OnTeardown(); });
    }
    // Stops tasks once more, for those the two hooks may have started.
    tasks->StopAll(component);
    component.destroyed = true;
    // Expires the tokens given out by LifeToken, which makes RunDue drop the delayed calls that
    // carry one.
    component.life.reset();
}

void Host::ProcessDestroys() {
    // Teardown hooks may destroy more; keep going until nothing is left.
    while (!destroyComponents.empty() || !destroyObjects.empty()) {
        // The queue is moved out first because teardown hooks may append to it. An object
        // destroyed by a component's hook is handled in this same round, a component destroyed by
        // an object's teardown in the next.
        auto components = std::move(destroyComponents);
        destroyComponents.clear();
        for (auto& ref : components) {
            if (Component* component = ref.Get()) {
                DestroyComponentNow(*component);
                auto& list = component->object->components;
                // Drops the owning entry, so the component pointer must not be used after this.
                std::erase_if(list, [component](const auto& held) { return held.get() == component; });
            }
        }
        auto objects = std::move(destroyObjects);
        destroyObjects.clear();
        for (auto& ref : objects) {
            if (SceneObject* object = ref.Get()) {
                // Torn down while still in its place in the hierarchy, and only then detached.
                object->Teardown();
                auto detached = object->DetachFromOwner();
            }
        }
    }
}

void Host::Compact() {
    if (!frameComponentsDirty) {
        return;
    }
    // Closes the gaps and renumbers: with A, null, B, the slot of B goes from 2 to 1. This moves
    // entries, so it must not run during a hook pass.
    std::erase(frameComponents, nullptr);
    for (std::size_t i = 0; i < frameComponents.size(); ++i) {
        frameComponents[i]->frameSlot = i;
    }
    frameComponentsDirty = false;
}

template <class Hook>
void Host::ForEachFrameComponent(std::string_view hook, Hook&& run) {
    // The count is fixed up front and entries are reached by index, since a hook may activate
    // components and make the vector reallocate. One deactivated earlier in the pass is null here
    // and is skipped.
    const std::size_t count = frameComponents.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* component = frameComponents[i]) {
            Guarded(hook, component, [&] { run(*component); });
        }
    }
}

void Host::Step() {
    time->BeginFrame();
    drawList->Clear();
    if (backend != nullptr) {
        Guarded("Event polling", [&] { backend->PollEvents(*this); });
    }
    input->BeginFrame();
    Guarded("Input mapping", [&] { actions->Update(); });
    web->Poll();
    mainThread->Drain();
    delayed->RunDue();
    // Runs after replies, queued work and delayed calls, so components these have queued get
    // OnSceneStart before this frame's OnFrame pass.
    RunStarts();
    ForEachFrameComponent("OnFrame", [](Component& component) { component.OnFrame(); });
    tasks->RunFramePass();
    ForEachFrameComponent("OnLateFrame", [](Component& component) { component.OnLateFrame(); });
    if (backend != nullptr) {
        Guarded("Rendering", [&] { backend->Render(*this); });
    }
    if (ImmediateGuiEnabled) {
        if (backend != nullptr) {
            backend->BeginImmediateGui();
        }
        // Failures are caught inside the pass, so EndImmediateGui still follows BeginImmediateGui
        // when a hook throws.
        ForEachFrameComponent("OnImmediateGui", [](Component& component) { component.OnImmediateGui(); });
        if (backend != nullptr) {
            backend->EndImmediateGui();
        }
    }
    tasks->RunEndOfFramePass();
    scenes->Step();
    // Waits until the frame's hooks and task passes are over, so objects destroyed during them
    // stay in memory until here. Compact follows because destruction blanks more slots.
    ProcessDestroys();
    Compact();
    // Unscaled time keeps audio advancing at its normal rate when game time is slowed or stopped.
    audio->Update(time->UnscaledDeltaTime());
    if (backend != nullptr) {
        Guarded("Presenting", [&] { backend->Present(*this); });
    }
}

// Reaches only components that are active now; the host stores no focus state, so one activated
// later is not told.
void Host::SetFocus(bool focused) {
    ForEachFrameComponent("OnFocusChanged",
                          [focused](Component& component) { component.OnFocusChanged(focused); });
}

void Host::SetPaused(bool paused) {
    ForEachFrameComponent("OnPauseChanged",
                          [paused](Component& component) { component.OnPauseChanged(paused); });
}

}  // namespace Velmor::Engine
