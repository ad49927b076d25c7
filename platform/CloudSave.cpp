/*
 * A commit only reports the save's byte count and the played seconds to the log; the bytes
 * themselves are never read.
 */
#include "platform/CloudSave.h"

#include <string>

#include "engine/Logger.h"

namespace Velmor::Platform {

void CloudSave::Commit(std::span<const std::uint8_t> data, double playTimeSeconds) const {
    Engine::Logger::Log("Cloud save: " + std::to_string(data.size()) + " bytes, played " +
                        std::to_string(playTimeSeconds) + " s (desktop: kept nowhere)");
}

}  // namespace Velmor::Platform
