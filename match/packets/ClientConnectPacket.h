#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/serialization/ISerializable.h"
#include "match/packets/ClientPacketHeader.h"

namespace Velmor::Networking {

// The client's first packet: who it is, with the player session the matchmaking gave it.
// 13 bytes plus 2 a UTF-16 unit of the session id.
struct ClientConnectPacket : Serialization::ISerializable {
    static constexpr ClientPacketType Kind = ClientPacketType::Connect;
    // Size without the session id's units (the count alone).
    static constexpr int BaseSizeInBytes = ClientPacketHeader::SizeInBytes + 4;

    // Always game id -1: a connect packet names no match yet.
    ClientPacketHeader Header{Kind, -1, 0};
    std::optional<std::string> PlayerSessionId;

    ClientConnectPacket() = default;
    ClientConnectPacket(std::int32_t playerId, std::optional<std::string> playerSessionId)
        : Header(Kind, -1, playerId), PlayerSessionId(std::move(playerSessionId)) {}

    void Serialize(Serialization::Serializer& serializer) const override;
    void Deserialize(Serialization::Deserializer& deserializer) override;
    static ClientConnectPacket FromDeserializer(Serialization::Deserializer& deserializer);

    bool operator==(const ClientConnectPacket&) const = default;
};

}  // namespace Velmor::Networking
