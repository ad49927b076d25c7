#pragma once

#include <cstdint>

#include "core/serialization/ISerializable.h"
#include "match/packets/ClientPacketHeader.h"

namespace Velmor::Networking {

// A client packet that is its header alone (9 bytes): the kind says everything.
template <ClientPacketType PacketKind>
struct ClientHeaderPacket : Serialization::ISerializable {
    static constexpr ClientPacketType Kind = PacketKind;
    static constexpr int SizeInBytes = ClientPacketHeader::SizeInBytes;

    ClientPacketHeader Header{Kind, 0, 0};

    ClientHeaderPacket() = default;
    ClientHeaderPacket(std::int32_t gameId, std::int32_t playerId) : Header(Kind, gameId, playerId) {}

    void Serialize(Serialization::Serializer& serializer) const override { Header.Serialize(serializer); }
    void Deserialize(Serialization::Deserializer& deserializer) override {
        Header.Deserialize(deserializer, Kind);
    }
    static ClientHeaderPacket FromDeserializer(Serialization::Deserializer& deserializer) {
        ClientHeaderPacket packet;
        packet.Deserialize(deserializer);
        return packet;
    }

    bool operator==(const ClientHeaderPacket&) const = default;
};

// Sent for every copy of the game start the server sends.
using ClientGameStartAckPacket = ClientHeaderPacket<ClientPacketType::GameStartAck>;
// The owner is ready for the match to start.
using ClientReadyPacket = ClientHeaderPacket<ClientPacketType::Ready>;
// The client leaves the match.
using ClientDisconnectPacket = ClientHeaderPacket<ClientPacketType::Disconnect>;

}  // namespace Velmor::Networking
