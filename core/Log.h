#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Velmor {

// The core layers log through this hook so they stay free of any logging library;
// the engine layer installs a sink that forwards to its own log.
enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Lines below this level are dropped before they reach the sink (debug is off by default).
    static void SetMinimumLevel(LogLevel level);
    static void SetSink(Sink sink);
    // Back to stderr and the default level; tests call it after installing a recording sink.
    static void Reset();
};

}  // namespace Velmor
