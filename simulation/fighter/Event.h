#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Velmor {

// A multicast event: listeners run in subscription order. Add returns a handle for Remove.
//
// A listener may add or remove listeners, itself included, while the event is raised: the raise
// calls the listeners that were there when it began, skipping those removed meanwhile, and a
// listener added meanwhile first runs on the next raise. Removals during a raise only mark the
// entry, and entries live on the heap, so neither the list nor the running listener moves under
// the loop, and a raise allocates nothing.
template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    // A copy has listeners of its own and a life of its own.
    Event(const Event& other) : nextHandle(other.nextHandle) { CopyListeners(other); }
    Event& operator=(const Event& other) {
        if (this != &other) {
            listeners.clear();
            CopyListeners(other);
            nextHandle = other.nextHandle;
        }
        return *this;
    }

    // Expires with the event: a listener that may outlive its owner (a dummy kept after the world
    // is gone) removes itself only while this holds.
    std::weak_ptr<void> LifeToken() const { return life; }

    std::int32_t Add(Listener listener) {
        const std::int32_t handle = nextHandle++;
        listeners.push_back(std::make_unique<Entry>(Entry{handle, std::move(listener), false}));
        return handle;
    }

    void Remove(std::int32_t handle) {
        for (const auto& entry : listeners) {
            if (entry->Handle == handle) {
                entry->Removed = true;
            }
        }
        if (raising == 0) {
            EraseRemoved();
        }
    }

    bool HasListeners() const {
        return std::any_of(listeners.begin(), listeners.end(),
                           [](const auto& entry) { return !entry->Removed; });
    }

    void Raise(Args... args) const {
        const std::size_t count = listeners.size();
        const RaiseScope scope(*this);
        for (std::size_t i = 0; i < count; ++i) {
            const Entry& entry = *listeners[i];
            if (!entry.Removed) {
                entry.Call(args...);
            }
        }
    }

private:
    struct Entry {
        std::int32_t Handle;
        Listener Call;
        bool Removed;
    };

    // Counts the raises under way; the entries marked during them go once the outermost one
    // ends, also when a listener throws.
    struct RaiseScope {
        explicit RaiseScope(const Event& event) : event(event) { ++event.raising; }
        ~RaiseScope() {
            if (--event.raising == 0) {
                event.EraseRemoved();
            }
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
        const Event& event;
    };

    void CopyListeners(const Event& other) {
        for (const auto& entry : other.listeners) {
            if (!entry->Removed) {
                listeners.push_back(std::make_unique<Entry>(*entry));
            }
        }
    }

    void EraseRemoved() const {
        std::erase_if(listeners, [](const auto& entry) { return entry->Removed; });
    }

    // Mutable so that a const raise can drop the entries removed during it.
    mutable std::vector<std::unique_ptr<Entry>> listeners;
    mutable std::int32_t raising = 0;
    std::int32_t nextHandle = 1;
    std::shared_ptr<char> life = std::make_shared<char>();
};

}  // namespace Velmor
