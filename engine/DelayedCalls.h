#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Velmor::Engine {

class Component;
class Time;

// Calls to make after a delay, in due order; a call whose owner is gone by then is dropped.
class DelayedCalls {
public:
    explicit DelayedCalls(const Time& time) : time(time) {}

    // `component`, when the call is one's, is named if the call fails.
    uint64_t Add(std::weak_ptr<void> owner, bool hasOwner, double delaySeconds, std::function<void()> call,
                 bool realTime, const Component* component = nullptr);
    void Cancel(uint64_t id);
    void CancelAll(const std::weak_ptr<void>& owner);
    void RunDue();
    std::size_t Count() const { return calls.size(); }

private:
    struct Call {
        uint64_t Id;
        double DueAt;
        bool RealTime;
        bool HasOwner;
        std::weak_ptr<void> Owner;
        std::function<void()> Function;
        const Component* Of;
    };
    const Time& time;
    uint64_t nextId = 1;
    std::vector<Call> calls;
};

}  // namespace Velmor::Engine
