#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Velmor::Engine {

enum class LogType { Error, Assert, Warning, Log, Exception };

// The engine's log: lines go to spdlog and are announced to the log-message handlers (crash
// reporting, the debug console). Handlers run on the thread that logged.
class Logger {
public:
    using Handler = std::function<void(std::string_view message, std::string_view stackTrace, LogType type)>;

    static void Log(std::string_view message) { Write(LogType::Log, message); }
    static void Warning(std::string_view message) { Write(LogType::Warning, message); }
    static void Error(std::string_view message) { Write(LogType::Error, message); }
    static void Exception(const std::exception& error);
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    static int AddHandler(Handler handler);
    static void RemoveHandler(int id);

    // Drops every handler.
    static void ResetForTests();
};

}  // namespace Velmor::Engine
