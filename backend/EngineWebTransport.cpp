/*
 * Hands each request to the web client of the current engine host; without a host, done runs at
 * once, before Send returns, with a reply marked NoReply.
 */
#include "backend/EngineWebTransport.h"

#include <utility>

#include "engine/Host.h"
#include "engine/WebClient.h"

namespace Velmor {

void EngineWebTransport::Send(const Engine::WebRequest& request, Done done) {
    Engine::Host* host = Engine::Host::Current();
    if (host == nullptr) {
        Engine::WebResponse reply;
        reply.NoReply = true;
        reply.Url = request.Url;
        reply.Error = "no engine host to send it";
        done(std::move(reply));
        return;
    }
    host->Web().Send(request, [done = std::move(done)](const Engine::WebResponse& reply) { done(reply); });
}

}  // namespace Velmor
