/*
 * Runs jobs in order on a single worker thread, fed by a queue under one mutex. AddJob pushes a
 * job and wakes the worker, Loop takes it out and runs it, and Stop lets the queue drain before
 * joining. Jobs may be added before Start; they wait in the queue until a worker exists.
 */
#include "runtime/JobRunner.h"

#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>

#include "engine/Guarded.h"
#include "engine/Logger.h"

namespace Velmor {

namespace {

struct Runner {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<JobRunner::Job> queue;
    std::thread worker;
    bool stopping = false;

    ~Runner() { Stop(); }

    // Joins outside the lock, because Loop needs the mutex to finish the queue and would otherwise
    // block forever. It must not be called from a job, since a thread cannot join itself.
    void Stop() {
        {
            std::lock_guard lock(mutex);
            if (!worker.joinable()) {
                return;
            }
            stopping = true;
        }
        wake.notify_all();
        worker.join();
        std::lock_guard lock(mutex);
        // Lowered again so that a later Start gets a worker that waits for jobs.
        stopping = false;
    }

    void Loop() {
        for (;;) {
            JobRunner::Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !queue.empty() || stopping; });
                // Stopping counts only once the queue is empty: with three jobs left, all three
                // still run.
                if (queue.empty()) {
                    return;
                }
                job = std::move(queue.front());
                queue.pop_front();
            }
            // Runs without the lock, so a job can add further jobs and callers are not held up
            // meanwhile.
            Engine::Catching(job, [](std::string_view message, const std::exception* error) {
                Engine::Logger::Error("error running job: " + std::string(message));
                Engine::Logger::Error(error != nullptr ? std::string("stack ") + typeid(*error).name()
                                                       : std::string("stack unavailable"));
            });
        }
    }
};

Runner& TheRunner() {
    static Runner runner;
    return runner;
}

}  // namespace

void JobRunner::Start() {
    Runner& runner = TheRunner();
    std::lock_guard lock(runner.mutex);
    if (runner.worker.joinable()) {
        return;
    }
    runner.worker = std::thread([&runner] { runner.Loop(); });
    // SCHED_IDLE takes a static priority of 0, which the zeroed parameter supplies.
    sched_param idle{};
    pthread_setschedparam(runner.worker.native_handle(), SCHED_IDLE, &idle);
}

void JobRunner::AddJob(Job job, bool instant) {
    // Skips the queue, so it can overtake queued jobs and run alongside the worker's current one.
    if (instant) {
        job();
        return;
    }
    Runner& runner = TheRunner();
    {
        std::lock_guard lock(runner.mutex);
        runner.queue.push_back(std::move(job));
    }
    runner.wake.notify_all();
}

void JobRunner::Shutdown() {
    TheRunner().Stop();
}

bool JobRunner::IsRunning() {
    Runner& runner = TheRunner();
    std::lock_guard lock(runner.mutex);
    return runner.worker.joinable();
}

void JobRunner::ResetForTests() {
    Runner& runner = TheRunner();
    {
        // Cleared before Stop, which would otherwise run the queued jobs; one already running
        // still finishes.
        std::lock_guard lock(runner.mutex);
        runner.queue.clear();
    }
    runner.Stop();
}

}  // namespace Velmor
