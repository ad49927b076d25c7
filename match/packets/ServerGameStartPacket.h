#pragma once

#include <cstdint>

#include "core/serialization/ISerializable.h"
#include "core/serialization/Serializer.h"
#include "match/packets/PacketKind.h"

namespace Velmor::Networking {

// The match begins: when, and the world's first state. Sent until the client acknowledges it.
template <typename T>
struct ServerGameStartPacket : Serialization::ISerializable {
    static constexpr ServerPacketType Kind = ServerPacketType::GameStart;

    // Always Kind: written as the packet's own kind whatever it holds.
    ServerPacketType Type = Kind;
    // The match start in milliseconds of the shared clock (since 1970-01-01 UTC).
    std::int64_t StartTime = 0;
    T State;

    void Serialize(Serialization::Serializer& serializer) const override {
        serializer.AddByte(static_cast<std::uint8_t>(Kind));
        serializer.AddLong(StartTime);
        State.Serialize(serializer);
    }
    void Deserialize(Serialization::Deserializer& deserializer) override {
        ReadServerKind(deserializer, Kind);
        Type = Kind;
        StartTime = deserializer.ReadLong();
        State = T{};
        State.Deserialize(deserializer);
    }

    bool operator==(const ServerGameStartPacket&) const = default;
};

}  // namespace Velmor::Networking
