#pragma once

#include <cstdint>

#include "core/serialization/ISerializable.h"
#include "core/serialization/Serializer.h"
#include "match/packets/PacketKind.h"

namespace Velmor::Networking {

// The server took the client in: the id of the match, 5 bytes.
struct ServerConnectAckPacket : Serialization::ISerializable {
    static constexpr ServerPacketType Kind = ServerPacketType::ConnectAck;
    static constexpr int SizeInBytes = 5;

    // Always Kind: written as the packet's own kind whatever it holds.
    ServerPacketType Type = Kind;
    std::int32_t GameId = 0;

    void Serialize(Serialization::Serializer& serializer) const override {
        serializer.AddByte(static_cast<std::uint8_t>(Kind));
        serializer.AddInt(GameId);
    }
    void Deserialize(Serialization::Deserializer& deserializer) override {
        ReadServerKind(deserializer, Kind);
        Type = Kind;
        GameId = deserializer.ReadInt();
    }

    bool operator==(const ServerConnectAckPacket&) const = default;
};

}  // namespace Velmor::Networking
