#pragma once

#include <cstdint>

#include "core/serialization/ISerializable.h"
#include "match/packets/ClientPacketHeader.h"

namespace Velmor::Networking {

// What every client packet shares: the header first, then the kind's own fields (WriteBody
// and ReadBody of `Packet`, none when it is the header alone), and a reader that refuses a
// packet of another kind.
template <typename Packet, ClientPacketType PacketKind>
struct ClientPacket : Serialization::ISerializable {
    static constexpr ClientPacketType Kind = PacketKind;

    ClientPacketHeader Header{Kind, 0, 0};

    ClientPacket() = default;
    ClientPacket(std::int32_t gameId, std::int32_t playerId) : Header(Kind, gameId, playerId) {}

    void Serialize(Serialization::Serializer& serializer) const final {
        Header.Serialize(serializer);
        static_cast<const Packet&>(*this).WriteBody(serializer);
    }
    void Deserialize(Serialization::Deserializer& deserializer) final {
        Header.Deserialize(deserializer, Kind);
        static_cast<Packet&>(*this).ReadBody(deserializer);
    }
    // Reads and returns a new packet, as a receiver of client packets does.
    static Packet FromDeserializer(Serialization::Deserializer& deserializer) {
        Packet packet;
        packet.Deserialize(deserializer);
        return packet;
    }

    void WriteBody(Serialization::Serializer&) const {}
    void ReadBody(Serialization::Deserializer&) {}

    bool operator==(const ClientPacket&) const = default;
};

}  // namespace Velmor::Networking
