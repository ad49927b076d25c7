#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Velmor::Engine {

// Work handed to the main thread by other threads; drained once per frame.
class MainThreadQueue {
public:
    // Safe from any thread.
    void Post(std::function<void()> work);
    // Dropped when the owner is gone by the time the main thread gets to it.
    void Post(std::weak_ptr<void> owner, std::function<void()> work);
    // Main thread only. Work posted while draining waits for the next frame.
    void Drain();
    std::size_t Pending() const;

private:
    struct Item {
        bool HasOwner;
        std::weak_ptr<void> Owner;
        std::function<void()> Work;
    };
    mutable std::mutex mutex;
    std::vector<Item> items;
};

}  // namespace Velmor::Engine
