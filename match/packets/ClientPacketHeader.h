#pragma once

#include <cstdint>
#include <string>

#include "core/serialization/ISerializable.h"
#include "match/packets/ClientPacketType.h"

namespace Velmor::Networking {

// The 9 bytes at the start of every client packet: its kind, the match and the player.
struct ClientPacketHeader : Serialization::ISerializable {
    static constexpr int SizeInBytes = 9;

    ClientPacketType Type = ClientPacketType::Connect;
    // The match id from the server's connect acknowledgement (0 until one arrives); -1 in a
    // connect packet.
    std::int32_t GameId = 0;
    std::int32_t PlayerId = 0;

    ClientPacketHeader() = default;
    ClientPacketHeader(ClientPacketType type, std::int32_t gameId, std::int32_t playerId)
        : Type(type), GameId(gameId), PlayerId(playerId) {}

    void Serialize(Serialization::Serializer& serializer) const override;
    // Reads any kind byte as it stands.
    void Deserialize(Serialization::Deserializer& deserializer) override;
    // Reads the header of a packet of `expected` kind; another kind throws SerializationError.
    void Deserialize(Serialization::Deserializer& deserializer, ClientPacketType expected);

    std::string ToString() const;

    bool operator==(const ClientPacketHeader&) const = default;
};

}  // namespace Velmor::Networking
