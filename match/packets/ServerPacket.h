#pragma once

#include <cstdint>

#include "core/serialization/Deserializer.h"
#include "core/serialization/ISerializable.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "match/packets/PacketKind.h"

namespace Velmor::Networking {

// What every server packet shares: its kind byte, the only header, then the kind's own
// fields (WriteBody and ReadBody of `Packet`, none for the kind byte alone). A reader handed
// a datagram of another kind refuses it rather than read its fields as its own.
template <typename Packet, ServerPacketType PacketKind>
struct ServerPacket : Serialization::ISerializable {
    static constexpr ServerPacketType Kind = PacketKind;

    // Always Kind: the packet is written as its own kind whatever the field holds.
    ServerPacketType Type = Kind;

    void Serialize(Serialization::Serializer& serializer) const final {
        serializer.AddByte(static_cast<std::uint8_t>(Kind));
        static_cast<const Packet&>(*this).WriteBody(serializer);
    }
    void Deserialize(Serialization::Deserializer& deserializer) final {
        const auto found = static_cast<ServerPacketType>(deserializer.ReadByte());
        if (found != Kind) {
            throw Serialization::SerializationError(WrongKind(Kind, found));
        }
        Type = Kind;
        static_cast<Packet&>(*this).ReadBody(deserializer);
    }

    void WriteBody(Serialization::Serializer&) const {}
    void ReadBody(Serialization::Deserializer&) {}

    bool operator==(const ServerPacket&) const = default;
};

}  // namespace Velmor::Networking
