/*
 * Stands in for a chat client by logging the requested address and returning.
 */
#include "backend/ChatConnector.h"

#include "engine/Logger.h"

namespace Velmor {

void NoChatConnector::Connect(const std::string& url, const Headers&) {
    Engine::Logger::Log("Clan chat: this build has no chat client; not connecting to " + url);
}

}  // namespace Velmor
