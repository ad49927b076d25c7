#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/WebRequest.h"

namespace Velmor::Engine {

class WebOperation {
public:
    bool IsDone() const { return done; }
    const WebResponse& Response() const { return response; }

private:
    friend class WebClient;
    bool done = false;
    WebResponse response;
};

// HTTP over libcurl's multi interface. Poll() (once per frame, from the host) moves transfers on
// without blocking and runs the callbacks of finished ones on the main thread.
class WebClient {
public:
    using Callback = std::function<void(const WebResponse&)>;
    static constexpr std::size_t MaximumBodyBytes = 64u << 20;

    WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;
    ~WebClient();

    std::shared_ptr<WebOperation> Send(const WebRequest& request, Callback callback = {});
    void Poll();
    // Blocks up to the timeout for network activity (runners and tests between polls).
    void Wait(int timeoutMilliseconds);
    std::size_t Pending() const { return transfers.size(); }
    // Every pending transfer ends with NoReply.
    void CancelAll();

private:
    struct Transfer;
    void Complete(Transfer& transfer, int code);

    void* multi;
    std::vector<std::unique_ptr<Transfer>> transfers;
};

}  // namespace Velmor::Engine
