/*
 * Reads the system time as 100 ns ticks and rounds it to milliseconds. The shared clock is an
 * atomic pointer, where null selects a built-in system clock.
 */
#include "core/gameplay/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace Velmor::Networking {
namespace {
std::atomic<Clock*> installed{nullptr};
}  // namespace

std::int64_t Clock::RoundMilliseconds(std::int64_t ticks) {
    double ms = static_cast<double>(ticks) / 10000.0;
    // The int64 tick range in whole milliseconds. Without it, INT64_MAX ticks would round up to
    // 922337203685478.
    constexpr double Limit = 922337203685477.0;
    if (ms > Limit) {
        ms = Limit;
    } else if (ms < -Limit) {
        ms = -Limit;
    }
    // Under the default rounding mode 25000 ticks (2.5 ms) give 2 and 35000 give 4.
    return static_cast<std::int64_t>(std::nearbyint(ms));
}

std::int64_t Clock::time() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
            sinceEpoch);
    return RoundMilliseconds(ticks.count());
}

Clock& Clock::Instance() {
    static Clock system;
    Clock* clock = installed.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : system;
}

void Clock::SetInstance(Clock* clock) {
    // Pairs with the acquire in Instance, so a thread that sees the pointer also sees the clock it
    // points to fully built.
    installed.store(clock, std::memory_order_release);
}

}  // namespace Velmor::Networking
