#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmor::Engine {

class Component;
class TaskScheduler;

enum class TaskWait { None, Frame, Seconds, RealSeconds, Until, EndOfFrame, Task };

// Book-keeping of one running task, shared by the scheduler, the owner and the handles.
struct TaskState {
    std::coroutine_handle<> Handle;
    TaskScheduler* Scheduler = nullptr;
    Component* Owner = nullptr;
    std::weak_ptr<void> OwnerLife;
    TaskWait Wait = TaskWait::None;
    int64_t WaitFrame = 0;
    double WakeAt = 0.0;
    std::function<bool()> Until;
    std::shared_ptr<TaskState> Awaited;
    std::vector<std::weak_ptr<TaskState>> Waiters;
    std::exception_ptr Error;
    bool Done = false;
    bool Stopped = false;
    bool Running = false;
};

// The return type of a resumable task: `Task Run() { co_await NextFrame(); ... }`. It starts only
// when given to Component::StartTask, or when another task awaits it (then it runs on that task's owner).
// How long a task lives is its host's business: the rule stands beside Component::StartTask.
class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        void await_suspend(Handle) noexcept {}
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::shared_ptr<TaskState> State = std::make_shared<TaskState>();
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { State->Error = std::current_exception(); }
    };

    Task(Task&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~Task() { Reset(); }

    struct ChildAwaiter {
        Handle Child;
        std::shared_ptr<TaskState> ChildState;
        bool await_ready() { return false; }
        bool await_suspend(Handle parent);
        void await_resume() {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{std::exchange(handle, {}), nullptr}; }

    // Hands the coroutine over to whoever runs it.
    Handle Release() { return std::exchange(handle, {}); }

private:
    explicit Task(Handle handle) : handle(handle) {}
    void Reset() {
        if (handle) {
            handle.destroy();
            handle = {};
        }
    }
    Handle handle;
};

// A started task: query it, stop it, or await it from another task.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> state) : state(std::move(state)) {}

    bool IsDone() const { return !state || state->Done; }
    bool Failed() const { return state && state->Error != nullptr; }
    void Stop();

    struct Awaiter {
        std::shared_ptr<TaskState> Target;
        bool await_ready() const { return !Target || Target->Done; }
        void await_suspend(Task::Handle parent);
        void await_resume() const {}
    };
    Awaiter operator co_await() const { return Awaiter{state}; }

private:
    std::shared_ptr<TaskState> state;
};

// What a task can wait for.
struct NextFrame {
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle task) const;
    void await_resume() const {}
};

struct EndOfFrame {
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle task) const;
    void await_resume() const {}
};

// Scaled seconds: time scale 0 holds the task.
struct WaitSeconds {
    double Seconds;
    explicit WaitSeconds(double seconds) : Seconds(seconds) {}
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle task) const;
    void await_resume() const {}
};

// Real seconds, unclamped and unscaled: a stall or a pause counts in full.
struct WaitRealSeconds {
    double Seconds;
    explicit WaitRealSeconds(double seconds) : Seconds(seconds) {}
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle task) const;
    void await_resume() const {}
};

// Checked once per frame from the next frame on.
struct WaitUntil {
    std::function<bool()> Condition;
    explicit WaitUntil(std::function<bool()> condition) : Condition(std::move(condition)) {}
    bool await_ready() const { return false; }
    void await_suspend(Task::Handle task);
    void await_resume() const {}
};

// The life token of the component the running task is hosted on, read without waiting: it expires
// when that host goes, so a reply that arrives later (on another host) can tell whether the one who
// asked is still there.
struct ThisTaskHostLife {
    std::weak_ptr<void> Life;
    bool await_ready() const { return false; }
    bool await_suspend(Task::Handle task) {
        Life = task.promise().State->OwnerLife;
        return false;
    }
    std::weak_ptr<void> await_resume() { return std::move(Life); }
};

}  // namespace Velmor::Engine
