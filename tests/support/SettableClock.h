#pragma once

#include <atomic>
#include <cstdint>

#include "core/gameplay/Clock.h"

namespace Velmor::Testing {

// A shared clock whose time the test sets; safe to read from any thread while it is set.
class SettableClock : public Networking::Clock {
public:
    explicit SettableClock(std::int64_t start = 1'700'000'000'000) : now(start) {}

    std::int64_t time() const override { return now.load(); }
    void Set(std::int64_t time) { now = time; }
    void Advance(std::int64_t milliseconds) { now += milliseconds; }

private:
    std::atomic<std::int64_t> now;
};

// Installs a clock as the shared one for a scope, and the system clock again after it.
class ScopedClock {
public:
    explicit ScopedClock(Networking::Clock& clock) { Networking::Clock::SetInstance(&clock); }
    ~ScopedClock() { Networking::Clock::SetInstance(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace Velmor::Testing
