#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor::Networking {

// The first byte of every datagram the client sends: what the rest of it holds.
enum class ClientPacketType : std::uint8_t {
    Connect = 0,
    GameStartAck = 1,
    Ready = 2,
    Ping = 3,
    Message = 4,
    Disconnect = 5
};

}  // namespace Velmor::Networking

namespace Velmor {

template <>
struct EnumNames<Networking::ClientPacketType> {
    static constexpr std::array<std::string_view, 6> Names{"Connect", "GameStartAck", "Ready",
                                                           "Ping",    "Message",      "Disconnect"};
};

}  // namespace Velmor
