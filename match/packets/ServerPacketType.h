#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor::Networking {

// The first byte of every datagram the game server sends, and its only header.
enum class ServerPacketType : std::uint8_t {
    ConnectAck = 0,
    ReadyAck = 1,
    GameStart = 2,
    Ping = 3,
    State = 4
};

}  // namespace Velmor::Networking

namespace Velmor {

template <>
struct EnumNames<Networking::ServerPacketType> {
    static constexpr std::array<std::string_view, 5> Names{"ConnectAck", "ReadyAck", "GameStart", "Ping",
                                                           "State"};
};

}  // namespace Velmor
