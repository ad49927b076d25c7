#pragma once

#include <cstdint>

#include "core/serialization/ISerializable.h"
#include "core/serialization/Serializer.h"
#include "match/packets/PacketKind.h"

namespace Velmor::Networking {

// The server measures the round trip: the client echoes Id at once, 5 bytes.
struct ServerPingPacket : Serialization::ISerializable {
    static constexpr ServerPacketType Kind = ServerPacketType::Ping;
    static constexpr int SizeInBytes = 5;

    // Always Kind: written as the packet's own kind whatever it holds.
    ServerPacketType Type = Kind;
    // Names the ping; the answer carries it unchanged.
    std::int32_t Id = 0;

    void Serialize(Serialization::Serializer& serializer) const override {
        serializer.AddByte(static_cast<std::uint8_t>(Kind));
        serializer.AddInt(Id);
    }
    void Deserialize(Serialization::Deserializer& deserializer) override {
        ReadServerKind(deserializer, Kind);
        Type = Kind;
        Id = deserializer.ReadInt();
    }

    bool operator==(const ServerPingPacket&) const = default;
};

}  // namespace Velmor::Networking
