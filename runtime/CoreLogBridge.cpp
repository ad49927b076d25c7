/*
 * Routes core log lines to the engine logger function that fits their level. The sink captures
 * nothing, so it depends on no object's lifetime.
 */
#include "runtime/CoreLogBridge.h"

#include "core/Log.h"
#include "engine/Logger.h"

namespace Velmor {

void CoreLogBridge::Install() {
    Log::SetSink([](LogLevel level, std::string_view message) {
        switch (level) {
            case LogLevel::Error:
                Engine::Logger::Error(message);
                break;
            case LogLevel::Warning:
                Engine::Logger::Warning(message);
                break;
            // Both levels share one call, so the engine's log cannot tell them apart.
            case LogLevel::Debug:
            case LogLevel::Info:
                Engine::Logger::Log(message);
                break;
        }
    });
}

void CoreLogBridge::Uninstall() {
    Log::Reset();
}

}  // namespace Velmor
