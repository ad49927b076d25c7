#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "core/Log.h"

namespace Velmor::Networking {

// A log line for each kind of trouble a peer can cause over and over (bad datagrams, failing
// sends): the first line goes out, the next ones within the interval are only counted, and
// the first line after it says how many were held back. For one thread.
class RateLimitedLog {
public:
    RateLimitedLog(LogLevel level, std::chrono::milliseconds interval) : level(level), interval(interval) {}

    void Write(std::string_view message);

private:
    LogLevel level;
    std::chrono::milliseconds interval;
    std::chrono::steady_clock::time_point lastWritten{};
    bool written = false;
    std::int64_t heldBack = 0;
};

}  // namespace Velmor::Networking
