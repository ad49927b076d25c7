/*
 * Gives a component access to its object and host, and passes its tasks and delayed calls to the
 * host's schedulers. Reaching the host goes through the object, so the component must be attached
 * first.
 */
#include "engine/Component.h"

#include "engine/DelayedCalls.h"
#include "engine/Host.h"
#include "engine/SceneObject.h"
#include "engine/TaskScheduler.h"

namespace Velmor::Engine {

Transform& Component::GetTransform() const {
    return object->GetTransform();
}

Host& Component::GetHost() const {
    return object->GetHost();
}

void Component::SetEnabled(bool value) {
    if (enabled == value) {
        return;
    }
    enabled = value;
    // While detached or destroyed, only the flag changes.
    if (object != nullptr && !destroyed) {
        object->RefreshComponent(*this, object->ActiveInHierarchy());
    }
}

TaskHandle Component::StartTask(Task task) {
    return GetHost().Tasks().Start(task.Release(), *this);
}

bool Component::CanHostTasks() const {
    return object != nullptr && !destroyed && object->ActiveInHierarchy();
}

void Component::StopAllTasks() {
    // Without an object there is no host to ask, so this does nothing.
    if (object != nullptr) {
        GetHost().Tasks().StopAll(*this);
    }
}

uint64_t Component::Invoke(double delaySeconds, std::function<void()> call, bool realTime) {
    return GetHost().Delayed().Add(life, true, delaySeconds, std::move(call), realTime, this);
}

void Component::CancelInvoke(uint64_t id) {
    GetHost().Delayed().Cancel(id);
}

}  // namespace Velmor::Engine
