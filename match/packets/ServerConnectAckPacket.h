#pragma once

#include <cstdint>

#include "match/packets/ServerPacket.h"

namespace Velmor::Networking {

// The server took the client in: the id of the match, 5 bytes.
struct ServerConnectAckPacket final : ServerPacket<ServerConnectAckPacket, ServerPacketType::ConnectAck> {
    static constexpr int SizeInBytes = 5;

    std::int32_t GameId = 0;

    void WriteBody(Serialization::Serializer& serializer) const { serializer.AddInt(GameId); }
    void ReadBody(Serialization::Deserializer& deserializer) { GameId = deserializer.ReadInt(); }

    bool operator==(const ServerConnectAckPacket&) const = default;
};

}  // namespace Velmor::Networking
