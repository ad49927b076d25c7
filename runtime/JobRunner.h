#pragma once

#include <functional>

namespace Velmor {

// One background worker at the lowest priority that runs queued jobs one at a time, in order.
// Jobs must not touch engine objects; results go back through the main-thread queue.
class JobRunner {
public:
    using Job = std::function<void()>;

    static void Start();
    // instant: runs the job now on the caller's thread (its failure reaches the caller).
    static void AddJob(Job job, bool instant = false);
    // Runs what is queued, then joins the worker; the app calls it before its data goes away.
    static void Shutdown();
    static bool IsRunning();
    // Shuts down and forgets queued jobs (tests).
    static void ResetForTests();
};

}  // namespace Velmor
