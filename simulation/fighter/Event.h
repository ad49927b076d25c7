#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Velmor {

// A multicast event: listeners run in subscription order. Add returns a handle for Remove.
template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    // A copy has listeners of its own and a life of its own.
    Event(const Event& other) : listeners(other.listeners), nextHandle(other.nextHandle) {}
    Event& operator=(const Event& other) {
        listeners = other.listeners;
        nextHandle = other.nextHandle;
        return *this;
    }

    // Expires with the event: a listener that may outlive its owner (a dummy kept after the world
    // is gone) removes itself only while this holds.
    std::weak_ptr<void> LifeToken() const { return life; }

    std::int32_t Add(Listener listener) {
        const std::int32_t handle = nextHandle++;
        listeners.emplace_back(handle, std::move(listener));
        return handle;
    }

    void Remove(std::int32_t handle) {
        std::erase_if(listeners, [handle](const auto& entry) { return entry.first == handle; });
    }

    bool HasListeners() const { return !listeners.empty(); }

    void Raise(Args... args) const {
        for (const auto& entry : listeners) {
            entry.second(args...);
        }
    }

private:
    std::vector<std::pair<std::int32_t, Listener>> listeners;
    std::int32_t nextHandle = 1;
    std::shared_ptr<char> life = std::make_shared<char>();
};

}  // namespace Velmor
