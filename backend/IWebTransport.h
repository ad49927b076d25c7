#pragma once

#include <functional>

#include "engine/WebRequest.h"

namespace Velmor {

// How the REST client reaches the network; tests put a recording stand-in in its place.
class IWebTransport {
public:
    using Done = std::function<void(Engine::WebResponse reply)>;

    virtual ~IWebTransport() = default;

    // Starts the request. done runs on the main thread exactly once: with the reply, or with NoReply
    // (status 0) when none came, at the latest once the request's TimeoutSeconds have passed.
    virtual void Send(const Engine::WebRequest& request, Done done) = 0;
};

}  // namespace Velmor
