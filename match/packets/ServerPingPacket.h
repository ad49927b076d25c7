#pragma once

#include <cstdint>

#include "match/packets/ServerPacket.h"

namespace Velmor::Networking {

// The server measures the round trip: the client echoes Id at once, 5 bytes.
struct ServerPingPacket final : ServerPacket<ServerPingPacket, ServerPacketType::Ping> {
    static constexpr int SizeInBytes = 5;

    // Names the ping; the answer carries it unchanged.
    std::int32_t Id = 0;

    void WriteBody(Serialization::Serializer& serializer) const { serializer.AddInt(Id); }
    void ReadBody(Serialization::Deserializer& deserializer) { Id = deserializer.ReadInt(); }

    bool operator==(const ServerPingPacket&) const = default;
};

}  // namespace Velmor::Networking
