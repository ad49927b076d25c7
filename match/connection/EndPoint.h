#pragma once

#include <cstdint>

#include "match/connection/IPEndPoint.h"

namespace Velmor {

// The game server's address as the matchmaking hands it over: callers create it empty and
// set both fields.
class EndPoint {
public:
    // 127.0.0.1 in this form.
    static constexpr std::int64_t LoopbackAddress = 0x0100007F;

    // An IPv4 address with its first octet in the lowest byte.
    std::int64_t IPAddress = 0;
    std::int32_t Port = 0;

    // The socket address; an address outside 32 bits or a port outside 0 to 65535 throws
    // std::invalid_argument.
    Networking::IPEndPoint ToIPEndPoint() const;
    // The fields of a socket address (a parsed one, a server's own).
    static EndPoint From(const Networking::IPEndPoint& address);
};

}  // namespace Velmor
