#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Task.h"

namespace Velmor::Engine {

class Host;
class SceneObject;
class Transform;

// Base of all behaviour attached to scene objects. The hooks run on the main thread in this order:
// OnCreated (first time the object is active in the hierarchy), OnActivated (each time the component
// becomes active and enabled), OnSceneStart (before its first OnFrame), OnFrame, OnLateFrame,
// OnDeactivated (also before destruction), OnTeardown (destruction).
class Component {
public:
    Component() = default;
    // Copies (made by Instantiate) keep the settings, never the owner or the lifecycle state.
    Component(const Component& other) : enabled(other.enabled) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& Object() const { return *object; }
    Transform& GetTransform() const;
    Host& GetHost() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const { return active; }
    bool IsDestroyed() const { return destroyed; }

    // Runs the task now until its first wait; it ends when this component is deactivated or destroyed.
    TaskHandle StartTask(Task task);
    void StopAllTasks();
    // Calls after `delaySeconds` of scaled time (or real time), unless this component is gone by then.
    uint64_t Invoke(double delaySeconds, std::function<void()> call, bool realTime = false);
    void CancelInvoke(uint64_t id);

    std::weak_ptr<void> LifeToken() const { return life; }

protected:
    virtual void OnCreated() {}
    virtual void OnSceneStart() {}
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnTeardown() {}
    virtual void OnFocusChanged(bool /*focused*/) {}
    virtual void OnPauseChanged(bool /*paused*/) {}
    virtual void OnImmediateGui() {}

private:
    friend class SceneObject;
    friend class Host;
    friend class TaskScheduler;

    SceneObject* object = nullptr;
    std::shared_ptr<char> life = std::make_shared<char>();
    std::function<std::unique_ptr<Component>(const Component&)> cloner;
    std::vector<std::weak_ptr<TaskState>> tasks;
    bool enabled = true;
    bool created = false;
    bool active = false;
    bool started = false;
    bool destroyed = false;
    bool pendingDestroy = false;
    std::size_t frameSlot = 0;
};

}  // namespace Velmor::Engine
