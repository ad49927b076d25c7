/*
 * Filters messages by level and passes the rest to one replaceable sink, with all state in a
 * single process-wide object.
 */
#include "core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace Velmor {
namespace {

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void WriteToStderr(LogLevel level, std::string_view message) {
    // The precision bounds the read, since a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

struct LogState {
    std::mutex mutex;
    Log::Sink sink = WriteToStderr;
    std::atomic<LogLevel> minimum{LogLevel::Info};
};

// Built on first use, so logging also works during static initialisation.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    if (level < state.minimum.load(std::memory_order_relaxed)) {
        return;
    }
    // The sink runs under the lock, so calls never overlap, but a sink that logs at an enabled
    // level or calls SetSink would deadlock.
    std::lock_guard lock(state.mutex);
    if (state.sink) {
        state.sink(level, message);
    }
}

void Log::SetMinimumLevel(LogLevel level) {
    State().minimum.store(level, std::memory_order_relaxed);
}

void Log::SetSink(Sink sink) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.sink = std::move(sink);
}

void Log::Reset() {
    SetSink(WriteToStderr);
    SetMinimumLevel(LogLevel::Info);
}

}  // namespace Velmor
