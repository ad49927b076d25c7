#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Velmor {

// The clan chat socket behind the facade. The chat client comes with the social features; until it
// is installed the facade's connector opens nothing.
class IChatConnector {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    virtual ~IChatConnector() = default;
    // Opens the socket at url with the headers, and reconnects whenever it closes.
    virtual void Connect(const std::string& url, const Headers& headers) = 0;
    // Stops handling frames and reconnecting, and closes the socket when there is one.
    virtual void Disconnect() = 0;
};

// Opens nothing; says so in the log (never with the headers, which carry the token).
class NoChatConnector final : public IChatConnector {
public:
    void Connect(const std::string& url, const Headers& headers) override;
    void Disconnect() override {}
};

}  // namespace Velmor
