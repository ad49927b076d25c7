/*
 * Thins out repeated log lines by steady-clock time, which wall-clock changes don't affect.
 */
#include "match/connection/RateLimitedLog.h"

#include <string>

namespace Velmor::Networking {

void RateLimitedLog::Write(std::string_view message) {
    const auto now = std::chrono::steady_clock::now();
    if (written && now - lastWritten < interval) {
        // lastWritten stays put, so a steady stream still gets a line once the interval has
        // passed.
        ++heldBack;
        return;
    }
    std::string line(message);
    if (heldBack > 0) {
        line += " (" + std::to_string(heldBack) + " more since the last line)";
    }
    Log::Write(level, line);
    written = true;
    lastWritten = now;
    heldBack = 0;
}

}  // namespace Velmor::Networking
