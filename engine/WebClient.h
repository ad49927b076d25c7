#pragma once

#include <filesystem>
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

// HTTP over libcurl's multi interface, and "file://" reads of the app's read-only assets (the
// local back end copies its shipped database that way). Poll() (once per frame, from the host)
// moves transfers on without blocking and runs the callbacks of finished ones on the main thread;
// a callback never runs inside Send, even for a request that cannot start.
class WebClient {
public:
    using Callback = std::function<void(const WebResponse&)>;
    static constexpr std::size_t MaximumBodyBytes = 64u << 20;

    // "file://" URLs are read only below `readOnlyRoot` (none when it is empty).
    explicit WebClient(std::filesystem::path readOnlyRoot = {});
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;
    ~WebClient();

    std::shared_ptr<WebOperation> Send(const WebRequest& request, Callback callback = {});
    // The reply reaches the callback only while the owner (a component's life token) lives.
    std::shared_ptr<WebOperation> Send(std::weak_ptr<void> owner, const WebRequest& request,
                                       Callback callback);
    void Poll();
    // Blocks up to the timeout for network activity (runners and tests between polls).
    void Wait(int timeoutMilliseconds);
    std::size_t Pending() const { return transfers.size() + ended.size(); }
    // The request ends with NoReply ("cancelled"), called back at the next Poll like any reply;
    // one that is already done is left as it is.
    void Cancel(const WebOperation& operation);
    // Every pending transfer ends with NoReply, called back at once (the host's shutdown).
    void CancelAll();

private:
    struct Transfer;
    std::shared_ptr<WebOperation> Start(const WebRequest& request, Callback callback, bool hasOwner,
                                        std::weak_ptr<void> owner);
    bool StartFile(Transfer& transfer, const std::string& url);
    void Complete(Transfer& transfer);
    void ReadFile(Transfer& transfer);

    void* multi;
    std::filesystem::path readOnlyRoot;
    // Running in curl.
    std::vector<std::unique_ptr<Transfer>> transfers;
    // Ended outside curl (file reads, start failures, cancellations), called back at the next Poll.
    std::vector<std::unique_ptr<Transfer>> ended;
};

}  // namespace Velmor::Engine
