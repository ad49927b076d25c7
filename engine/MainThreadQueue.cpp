/*
 * Collects closures under a mutex and runs them in posting order when drained, on the thread that
 * calls Drain.
 */
#include "engine/MainThreadQueue.h"

#include "engine/Guarded.h"

namespace Velmor::Engine {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex);
    items.push_back(Item{false, {}, std::move(work)});
}

void MainThreadQueue::Post(std::weak_ptr<void> owner, std::function<void()> work) {
    std::lock_guard lock(mutex);
    items.push_back(Item{true, std::move(owner), std::move(work)});
}

void MainThreadQueue::Drain() {
    std::vector<Item> taken;
    {
        std::lock_guard lock(mutex);
        // Swapping the list out frees the mutex before any work runs, so that work can call Post
        // without deadlocking.
        taken.swap(items);
    }
    for (auto& item : taken) {
        // An empty weak_ptr also counts as expired, so the flag is what keeps work posted without
        // an owner from being skipped.
        if (item.HasOwner && item.Owner.expired()) {
            continue;
        }
        Guarded("main-thread work", item.Work);
    }
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex);
    return items.size();
}

}  // namespace Velmor::Engine
