#include "engine/Host.h"

#include <cstdlib>

#include "engine/DelayedCalls.h"
#include "engine/FrameBackend.h"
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
#include "engine/input/Input.h"

namespace Velmor::Engine {

namespace {

Host* current = nullptr;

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

Host::Host(HostOptions options)
    : assetsFolder(options.AssetsFolder.empty() ? std::filesystem::path("Assets") : options.AssetsFolder),
      writableFolder(options.WritableFolder.empty() ? DefaultWritableFolder() : options.WritableFolder),
      input(std::make_unique<Input>()),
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
    std::error_code error;
    std::filesystem::create_directories(writableFolder, error);
    if (error) {
        Logger::Error("Cannot create the data folder " + writableFolder.string() + ": " + error.message());
    }
    time = std::make_unique<Time>(*clock);
    tasks = std::make_unique<TaskScheduler>(*time);
    delayed = std::make_unique<DelayedCalls>(*time);
    mainThread = std::make_unique<MainThreadQueue>();
    prefs = std::make_unique<PlayerPrefs>(writableFolder / "prefs.json");
    resources = std::make_unique<Resources>(assetsFolder / "Resources");
    web = std::make_unique<WebClient>();
    scenes = std::make_unique<SceneManager>(*this);
    previous = current;
    current = this;
}

Host::~Host() {
    scenes->TearDownAll();
    web->CancelAll();
    prefs->Save();
    scenes.reset();
    tasks.reset();
    if (current == this) {
        current = previous;
    }
}

Host* Host::Current() {
    return current;
}

void Host::Guarded(std::string_view what, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        Logger::Error(std::string(what) + " failed: " + error.what());
    } catch (...) {
        Logger::Error(std::string(what) + " failed");
    }
}

SceneObject& Host::CreateObject(std::string name) {
    return scenes->ActiveScene().CreateObject(std::move(name));
}

namespace {

void CopyInto(const SceneObject& original, SceneObject& copy) {
    copy.Layer = original.Layer;
    copy.Tag = original.Tag;
    copy.GetTransform().LocalPosition = original.GetTransform().LocalPosition;
    copy.GetTransform().LocalRotation = original.GetTransform().LocalRotation;
    copy.GetTransform().LocalScale = original.GetTransform().LocalScale;
}

}  // namespace

SceneObject& Host::Instantiate(const SceneObject& original, SceneObject* parent) {
    Scene& scene = parent != nullptr ? parent->GetScene() : scenes->ActiveScene();
    auto top = std::make_unique<SceneObject>(scene, original.Name() + "(Clone)");
    SceneObject& copy = *top;
    copy.activeSelf = false;
    copy.parent = parent;
    if (parent != nullptr) {
        parent->children.push_back(std::move(top));
    } else {
        scene.roots.push_back(std::move(top));
    }
    // Copy the tree while the top is inactive, so no hook sees a half-built copy.
    std::function<void(const SceneObject&, SceneObject&)> copyTree = [&](const SceneObject& from,
                                                                         SceneObject& to) {
        CopyInto(from, to);
        for (const auto& component : from.components) {
            if (component->destroyed) {
                continue;
            }
            if (!component->cloner) {
                Logger::Warning("Instantiate: a component of " + from.Name() + " cannot be copied");
                continue;
            }
            auto cloned = component->cloner(*component);
            cloned->cloner = component->cloner;
            to.Attach(std::move(cloned));
        }
        for (const auto& child : from.children) {
            if (child->IsDestroyed()) {
                continue;
            }
            auto node = std::make_unique<SceneObject>(*to.scene, child->Name());
            SceneObject& made = *node;
            made.parent = &to;
            made.activeSelf = child->activeSelf;
            to.children.push_back(std::move(node));
            copyTree(*child, made);
        }
    };
    copyTree(original, copy);
    copy.SetActive(original.activeSelf);
    return copy;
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
    component.pendingDestroy = true;
    destroyComponents.emplace_back(&component);
}

SceneObject* Host::Find(std::string_view name) const {
    SceneObject* found = nullptr;
    for (Scene* scene : scenes->Scenes()) {
        for (SceneObject* root : scene->RootObjects()) {
            root->Visit(false, [&](const SceneObject& node) {
                if (node.Name() == name && !node.IsDestroyed()) {
                    found = const_cast<SceneObject*>(&node);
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
            root->Visit(false, [&](const SceneObject& node) {
                if (node.Tag == tag && !node.IsDestroyed()) {
                    found.push_back(const_cast<SceneObject*>(&node));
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
    component.frameSlot = frameComponents.size();
    frameComponents.push_back(&component);
}

void Host::UnregisterActive(Component& component) {
    if (component.frameSlot < frameComponents.size() && frameComponents[component.frameSlot] == &component) {
        frameComponents[component.frameSlot] = nullptr;
        frameComponentsDirty = true;
    }
}

void Host::QueueStart(Component& component) {
    pendingStarts.emplace_back(&component);
}

void Host::RunStarts() {
    for (std::size_t i = 0; i < pendingStarts.size(); ++i) {
        Component* component = pendingStarts[i].Get();
        if (component == nullptr || component->started || !component->active) {
            continue;
        }
        component->started = true;
        Guarded("OnSceneStart", [&] { component->OnSceneStart(); });
    }
    // Components that were inactive when their turn came wait for their next activation.
    pendingStarts.clear();
}

void Host::DestroyComponentNow(Component& component) {
    if (component.destroyed) {
        return;
    }
    if (component.active) {
        component.active = false;
        UnregisterActive(component);
        tasks->StopAll(component);
        Guarded("OnDeactivated", [&] { component.OnDeactivated(); });
    }
    if (component.created) {
        Guarded("OnTeardown", [&] { component.OnTeardown(); });
    }
    tasks->StopAll(component);
    component.destroyed = true;
    component.life.reset();
}

void Host::ProcessDestroys() {
    // Teardown hooks may destroy more; keep going until nothing is left.
    while (!destroyComponents.empty() || !destroyObjects.empty()) {
        auto components = std::move(destroyComponents);
        destroyComponents.clear();
        for (auto& ref : components) {
            if (Component* component = ref.Get()) {
                DestroyComponentNow(*component);
                auto& list = component->object->components;
                std::erase_if(list, [component](const auto& held) { return held.get() == component; });
            }
        }
        auto objects = std::move(destroyObjects);
        destroyObjects.clear();
        for (auto& ref : objects) {
            if (SceneObject* object = ref.Get()) {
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
    std::erase(frameComponents, nullptr);
    for (std::size_t i = 0; i < frameComponents.size(); ++i) {
        frameComponents[i]->frameSlot = i;
    }
    frameComponentsDirty = false;
}

void Host::Step() {
    time->BeginFrame();
    drawList->Clear();
    if (backend != nullptr) {
        Guarded("Event polling", [&] { backend->PollEvents(*this); });
    }
    input->BeginFrame();
    web->Poll();
    mainThread->Drain();
    delayed->RunDue();
    RunStarts();
    std::size_t count = frameComponents.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* component = frameComponents[i]) {
            try {
                component->OnFrame();
            } catch (const std::exception& error) {
                Logger::Error(std::string("OnFrame failed: ") + error.what());
            } catch (...) {
                Logger::Error("OnFrame failed");
            }
        }
    }
    tasks->RunFramePass();
    count = frameComponents.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* component = frameComponents[i]) {
            Guarded("OnLateFrame", [&] { component->OnLateFrame(); });
        }
    }
    if (backend != nullptr) {
        Guarded("Rendering", [&] { backend->Render(*this); });
    }
    if (ImmediateGuiEnabled) {
        if (backend != nullptr) {
            backend->BeginImmediateGui();
        }
        count = frameComponents.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (Component* component = frameComponents[i]) {
                Guarded("OnImmediateGui", [&] { component->OnImmediateGui(); });
            }
        }
        if (backend != nullptr) {
            backend->EndImmediateGui();
        }
    }
    tasks->RunEndOfFramePass();
    scenes->Step();
    ProcessDestroys();
    Compact();
    audio->Update(time->UnscaledDeltaTime());
    if (backend != nullptr) {
        Guarded("Presenting", [&] { backend->Present(*this); });
    }
}

void Host::SetFocus(bool focused) {
    std::size_t count = frameComponents.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* component = frameComponents[i]) {
            Guarded("OnFocusChanged", [&] { component->OnFocusChanged(focused); });
        }
    }
}

void Host::SetPaused(bool paused) {
    std::size_t count = frameComponents.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* component = frameComponents[i]) {
            Guarded("OnPauseChanged", [&] { component->OnPauseChanged(paused); });
        }
    }
}

}  // namespace Velmor::Engine
