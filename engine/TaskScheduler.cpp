/*
 * Runs coroutine tasks on behalf of components. Start passes a coroutine to Adopt, which registers
 * it with the scheduler and its owner and, if the owner can host it, runs the first step at once.
 * A co_await records in the shared TaskState what the task waits for; the frame pass tests that
 * through IsDue, the end-of-frame pass picks its own kind, and a task awaiting another is resumed
 * by Finish. Finish also frees the coroutine frame, but the state stays listed as Done until a
 * pass ends with Sweep.
 */
#include "engine/TaskScheduler.h"

#include <string>

#include "engine/Component.h"
#include "engine/Guarded.h"
#include "engine/Time.h"

namespace Velmor::Engine {

namespace {

// The component a task runs on, while it is there, to name in a failure line.
const Component* OwnerOf(const TaskState& state) {
    return state.OwnerLife.expired() ? nullptr : state.Owner;
}

TaskState& StateOf(Task::Handle task) {
    return *task.promise().State;
}

void Suspend(Task::Handle task, TaskWait wait) {
    TaskState& state = StateOf(task);
    state.Wait = wait;
    // IsDue demands a later frame than this one: a task suspended in frame 10 by WaitSeconds(0)
    // resumes in frame 11 at the earliest.
    state.WaitFrame = state.Scheduler->GetTime().FrameCount();
}

}  // namespace

bool Task::ChildAwaiter::await_suspend(Handle parent) {
    TaskState& parentState = StateOf(parent);
    if (!Child) {
        return false;
    }
    if (parentState.Owner == nullptr) {
        Child.destroy();
        return false;
    }
    ChildState = Child.promise().State;
    ChildState->Handle = Child;
    // Adopt runs the child's first step right here, inside the parent's step. A child that
    // finishes in it has no waiter yet, so returning false below lets the parent carry on without
    // suspending.
    parentState.Scheduler->Adopt(ChildState, *parentState.Owner);
    Child = {};
    if (ChildState->Done) {
        return false;
    }
    parentState.Wait = TaskWait::Task;
    parentState.Awaited = ChildState;
    ChildState->Waiters.push_back(parent.promise().State);
    return true;
}

void TaskHandle::Stop() {
    if (state && state->Scheduler != nullptr) {
        state->Scheduler->Stop(state);
    }
}

void TaskHandle::Awaiter::await_suspend(Task::Handle parent) {
    TaskState& parentState = StateOf(parent);
    parentState.Wait = TaskWait::Task;
    parentState.Awaited = Target;
    Target->Waiters.push_back(parent.promise().State);
}

void NextFrame::await_suspend(Task::Handle task) const {
    Suspend(task, TaskWait::Frame);
}

void EndOfFrame::await_suspend(Task::Handle task) const {
    Suspend(task, TaskWait::EndOfFrame);
}

void WaitSeconds::await_suspend(Task::Handle task) const {
    Suspend(task, TaskWait::Seconds);
    TaskState& state = StateOf(task);
    state.WakeAt = state.Scheduler->GetTime().TimeSinceStart() + Seconds;
}

void WaitRealSeconds::await_suspend(Task::Handle task) const {
    Suspend(task, TaskWait::RealSeconds);
    TaskState& state = StateOf(task);
    state.WakeAt = state.Scheduler->GetTime().RealTime() + Seconds;
}

void WaitUntil::await_suspend(Task::Handle task) {
    Suspend(task, TaskWait::Until);
    StateOf(task).Until = std::move(Condition);
}

// Frames are destroyed without resuming waiters. Handles may outlive the scheduler: Done makes
// them report completion, and the null Scheduler turns their Stop into a no-op.
TaskScheduler::~TaskScheduler() {
    for (auto& state : tasks) {
        if (state->Handle) {
            state->Handle.destroy();
            state->Handle = {};
        }
        state->Stopped = true;
        state->Done = true;
        state->Scheduler = nullptr;
    }
}

TaskHandle TaskScheduler::Start(Task::Handle coroutine, Component& owner) {
    if (!coroutine) {
        return {};
    }
    auto state = coroutine.promise().State;
    state->Handle = coroutine;
    return Adopt(std::move(state), owner);
}

TaskHandle TaskScheduler::Adopt(std::shared_ptr<TaskState> state, Component& owner) {
    state->Scheduler = this;
    state->Owner = &owner;
    state->OwnerLife = owner.LifeToken();
    owner.tasks.push_back(state);
    // The owner's list holds weak pointers and is pruned only past 16 entries, so a component that
    // keeps starting short tasks does not gather expired ones without end.
    if (owner.tasks.size() > 16) {
        std::erase_if(owner.tasks, [](const auto& weak) { return weak.expired(); });
    }
    tasks.push_back(state);
    if (!owner.CanHostTasks()) {
        Stop(state);
        return TaskHandle(state);
    }
    Resume(state);
    return TaskHandle(state);
}

void TaskScheduler::Resume(const std::shared_ptr<TaskState>& state) {
    if (state->Done || state->Stopped || !state->Handle) {
        return;
    }
    // Cleared before resuming, because the step itself records the next wait; clearing afterwards
    // would erase it.
    state->Wait = TaskWait::None;
    state->Until = nullptr;
    state->Awaited.reset();
    state->Running = true;
    state->Handle.resume();
    state->Running = false;
    // While a step runs, Stop only sets Stopped, since destroying a coroutine that is not
    // suspended is undefined behaviour. The frame is freed here, once control is back.
    if (state->Stopped) {
        Finish(state);
        return;
    }
    if (state->Handle.done()) {
        Finish(state);
    }
}

void TaskScheduler::Finish(const std::shared_ptr<TaskState>& state) {
    if (state->Done) {
        return;
    }
    state->Done = true;
    if (state->Error) {
        Guarded("task", OwnerOf(*state), [&] { std::rethrow_exception(state->Error); });
    }
    if (state->Handle) {
        state->Handle.destroy();
        state->Handle = {};
    }
    auto waiters = std::move(state->Waiters);
    for (auto& weak : waiters) {
        // Waiters resume whether the task completed, failed or was stopped; a TaskHandle's
        // Failed() tells an error apart. The check skips a waiter that has meanwhile moved on to
        // another wait.
        if (auto waiter = weak.lock(); waiter && waiter->Wait == TaskWait::Task && waiter->Awaited == state) {
            Resume(waiter);
        }
    }
}

void TaskScheduler::Stop(const std::shared_ptr<TaskState>& state) {
    if (state->Done || state->Stopped) {
        return;
    }
    state->Stopped = true;
    // A task that stops its own owner finishes when its current step returns.
    if (!state->Running) {
        Finish(state);
    }
}

void TaskScheduler::StopAll(Component& owner) {
    // Taken out first: Stop can resume waiting tasks, and those may start new ones that append to
    // owner.tasks during the loop.
    auto owned = std::move(owner.tasks);
    for (auto& weak : owned) {
        if (auto state = weak.lock()) {
            Stop(state);
        }
    }
}

bool TaskScheduler::IsDue(const TaskState& state) const {
    int64_t frame = time.FrameCount();
    switch (state.Wait) {
        case TaskWait::Frame:
            return frame > state.WaitFrame;
        case TaskWait::Seconds:
            return frame > state.WaitFrame && time.TimeSinceStart() >= state.WakeAt;
        case TaskWait::RealSeconds:
            return frame > state.WaitFrame && time.RealTime() >= state.WakeAt;
        case TaskWait::Until:
            return frame > state.WaitFrame && (!state.Until || state.Until());
        default:
            return false;
    }
}

void TaskScheduler::RunFramePass() {
    // Tasks started during the pass are appended past count and are not visited until the next
    // pass. Entries are removed only by Sweep at the end, so the lower indices stay valid.
    std::size_t count = tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<TaskState>& slot = tasks[i];
        TaskState& state = *slot;
        if (state.Done) {
            continue;
        }
        if (state.OwnerLife.expired()) {
            std::shared_ptr<TaskState> keep = slot;
            Stop(keep);
            continue;
        }
        bool due = false;
        const bool asked = Catching([&] { due = IsDue(state); },
                                    [&](std::string_view message, const std::exception*) {
                                        LogFailure("task condition", OwnerOf(state), message);
                                        state.Error = std::current_exception();
                                    });
        if (!asked) {
            std::shared_ptr<TaskState> keep = slot;
            Stop(keep);
            continue;
        }
        if (due) {
            std::shared_ptr<TaskState> keep = slot;
            Resume(keep);
        }
    }
    Sweep();
}

void TaskScheduler::RunEndOfFramePass() {
    std::size_t count = tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (tasks[i]->Done || tasks[i]->Wait != TaskWait::EndOfFrame) {
            continue;
        }
        // The copy survives a reallocation of tasks, which can happen when the resumed step starts
        // another task; Resume and Finish take the state by reference and still use it afterwards.
        std::shared_ptr<TaskState> keep = tasks[i];
        if (keep->OwnerLife.expired()) {
            Stop(keep);
        } else {
            Resume(keep);
        }
    }
    Sweep();
}

void TaskScheduler::Sweep() {
    std::erase_if(tasks, [](const std::shared_ptr<TaskState>& state) { return state->Done; });
}

}  // namespace Velmor::Engine
