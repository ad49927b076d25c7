#pragma once

#include "match/packets/ServerPacket.h"

namespace Velmor::Networking {

// The server saw the client's ready: the kind byte alone.
struct ServerReadyAckPacket final : ServerPacket<ServerReadyAckPacket, ServerPacketType::ReadyAck> {
    static constexpr int SizeInBytes = 1;
};

}  // namespace Velmor::Networking
