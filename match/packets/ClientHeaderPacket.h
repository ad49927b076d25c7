#pragma once

#include "match/packets/ClientPacket.h"

namespace Velmor::Networking {

// Sent for every copy of the game start the server sends; 9 bytes, the header alone.
struct ClientGameStartAckPacket final
    : ClientPacket<ClientGameStartAckPacket, ClientPacketType::GameStartAck> {
    using ClientPacket::ClientPacket;
};

// The owner is ready for the match to start; the header alone.
struct ClientReadyPacket final : ClientPacket<ClientReadyPacket, ClientPacketType::Ready> {
    using ClientPacket::ClientPacket;
};

// The client leaves the match; the header alone.
struct ClientDisconnectPacket final : ClientPacket<ClientDisconnectPacket, ClientPacketType::Disconnect> {
    using ClientPacket::ClientPacket;
};

}  // namespace Velmor::Networking
