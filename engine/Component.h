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
    // False only while a component is being built, before it is attached.
    bool HasObject() const { return object != nullptr; }
    Transform& GetTransform() const;
    Host& GetHost() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const { return active; }
    bool IsDestroyed() const { return destroyed; }

    // Tasks and their hosts. A task runs on the component that starts it, its host: StartTask runs
    // it at once up to its first wait, never deferring that start, and the frame loop resumes it
    // once per frame while the host's object is active in the hierarchy, whether or not the host
    // itself is enabled. It ends for good when the host is destroyed or the host's object (or a
    // parent) is deactivated, which is how a hidden screen's tasks end. Disabling the host alone
    // does not end it: a button that turns itself off while its request runs still gets the reply
    // that releases the interface's block. A task that must outlive a screen (a reply the screen
    // must see after it is hidden) is started on a longer-lived host, the app controller. A task
    // awaited by another runs on the awaiting task's host. A host whose object is inactive cannot
    // start a task: it ends at once, unrun.
    TaskHandle StartTask(Task task);
    void StopAllTasks();
    // Whether tasks can run on this component now (see StartTask).
    bool CanHostTasks() const;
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
