/*
 * Holds calls in an unordered list, each with an absolute due time on the scaled or the real
 * clock. RunDue moves the due ones out of the list before it runs them, so a call may add or
 * cancel others without disturbing the pass.
 */
#include "engine/DelayedCalls.h"

#include <algorithm>
#include <string>

#include "engine/Guarded.h"
#include "engine/Time.h"

namespace Velmor::Engine {

uint64_t DelayedCalls::Add(std::weak_ptr<void> owner, bool hasOwner, double delaySeconds,
                           std::function<void()> call, bool realTime, const Component* component) {
    double now = realTime ? time.RealTime() : time.TimeSinceStart();
    uint64_t id = nextId++;
    // A negative delay counts as zero: the call is due at the next RunDue.
    calls.push_back(Call{id, now + std::max(0.0, delaySeconds), realTime, hasOwner, std::move(owner),
                         std::move(call), component});
    return id;
}

void DelayedCalls::Cancel(uint64_t id) {
    std::erase_if(calls, [id](const Call& call) { return call.Id == id; });
}

void DelayedCalls::CancelAll(const std::weak_ptr<void>& owner) {
    std::erase_if(calls, [&owner](const Call& call) {
        // Neither ordered before the other means both share one control block; unlike comparing
        // locked pointers, this also matches an owner that has already expired.
        return call.HasOwner && !call.Owner.owner_before(owner) && !owner.owner_before(call.Owner);
    });
}

void DelayedCalls::RunDue() {
    std::vector<Call> due;
    std::erase_if(calls, [&](Call& call) {
        double now = call.RealTime ? time.RealTime() : time.TimeSinceStart();
        if (call.DueAt > now) {
            return false;
        }
        due.push_back(std::move(call));
        return true;
    });
    // Calls due at 2.0, 1.5 and 2.0 run as second, first, third: the stable sort keeps equal times
    // in the order they were added.
    std::stable_sort(due.begin(), due.end(), [](const Call& a, const Call& b) { return a.DueAt < b.DueAt; });
    for (auto& call : due) {
        // Checked just before each run, since an earlier call in this pass may have released the
        // owner.
        if (call.HasOwner && call.Owner.expired()) {
            continue;
        }
        Guarded("delayed call", call.Of, call.Function);
    }
}

}  // namespace Velmor::Engine
