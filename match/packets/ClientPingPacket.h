#pragma once

#include <cstdint>

#include "core/serialization/ISerializable.h"
#include "match/packets/ClientPacketHeader.h"

namespace Velmor::Networking {

// The answer to a server ping: its id echoed with the client's clock, 21 bytes.
struct ClientPingPacket : Serialization::ISerializable {
    static constexpr ClientPacketType Kind = ClientPacketType::Ping;
    static constexpr int SizeInBytes = ClientPacketHeader::SizeInBytes + 12;

    ClientPacketHeader Header{Kind, 0, 0};
    // The Id of the server's ping, unchanged.
    std::int32_t Id = 0;
    // The shared clock when the answer was built (ms since 1970-01-01 UTC).
    std::int64_t Time = 0;

    ClientPingPacket() = default;
    ClientPingPacket(std::int32_t gameId, std::int32_t playerId) : Header(Kind, gameId, playerId) {}

    void Serialize(Serialization::Serializer& serializer) const override;
    void Deserialize(Serialization::Deserializer& deserializer) override;
    static ClientPingPacket FromDeserializer(Serialization::Deserializer& deserializer);

    bool operator==(const ClientPingPacket&) const = default;
};

}  // namespace Velmor::Networking
