#pragma once

#include "backend/IWebTransport.h"

namespace Velmor {

// Requests through the engine's web client (libcurl, polled once a frame by the host).
class EngineWebTransport final : public IWebTransport {
public:
    void Send(const Engine::WebRequest& request, Done done) override;
};

}  // namespace Velmor
