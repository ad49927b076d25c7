/*
 * Turns a non-fatal report into one log line, with "no user" standing in for an empty user id.
 */
#include "platform/CrashReporter.h"

#include "engine/Logger.h"

namespace Velmor::Platform {

void CrashReporter::RecordNonFatal(std::string_view message) const {
    const std::string user = userId.empty() ? std::string("no user") : "user " + userId;
    Engine::Logger::Log("Crash report (non-fatal, " + user + "): " + std::string(message));
}

}  // namespace Velmor::Platform
