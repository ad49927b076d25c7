#pragma once

#include <cstdint>

#include "core/serialization/ISerializable.h"
#include "core/serialization/Serializer.h"
#include "match/packets/PacketKind.h"

namespace Velmor::Networking {

// The server saw the client's ready: the kind byte alone.
struct ServerReadyAckPacket : Serialization::ISerializable {
    static constexpr ServerPacketType Kind = ServerPacketType::ReadyAck;
    static constexpr int SizeInBytes = 1;

    // Always Kind: written as the packet's own kind whatever it holds.
    ServerPacketType Type = Kind;

    void Serialize(Serialization::Serializer& serializer) const override {
        serializer.AddByte(static_cast<std::uint8_t>(Kind));
    }
    void Deserialize(Serialization::Deserializer& deserializer) override {
        ReadServerKind(deserializer, Kind);
        Type = Kind;
    }

    bool operator==(const ServerReadyAckPacket&) const = default;
};

}  // namespace Velmor::Networking
