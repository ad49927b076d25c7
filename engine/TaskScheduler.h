#pragma once

#include <memory>
#include <vector>

#include "engine/Task.h"

namespace Velmor::Engine {

class Time;

// Resumes the tasks once per frame in the order they were started; a task whose owner is gone is dropped.
class TaskScheduler {
public:
    explicit TaskScheduler(const Time& time) : time(time) {}
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;
    ~TaskScheduler();

    TaskHandle Start(Task::Handle coroutine, Component& owner);
    void StopAll(Component& owner);
    void Stop(const std::shared_ptr<TaskState>& state);
    // The task pass (after OnFrame) and the end-of-frame pass (after OnLateFrame).
    void RunFramePass();
    void RunEndOfFramePass();
    std::size_t Count() const { return tasks.size(); }
    const Time& GetTime() const { return time; }

private:
    friend class Task;
    friend struct NextFrame;
    TaskHandle Adopt(std::shared_ptr<TaskState> state, Component& owner);
    void Resume(const std::shared_ptr<TaskState>& state);
    void Finish(const std::shared_ptr<TaskState>& state);
    bool IsDue(const TaskState& state) const;
    void Sweep();

    const Time& time;
    std::vector<std::shared_ptr<TaskState>> tasks;
};

}  // namespace Velmor::Engine
