#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "match/packets/ClientPacket.h"

namespace Velmor::Networking {

// The client's first packet: who it is, with the player session the matchmaking gave it.
// 13 bytes plus 2 a UTF-16 unit of the session id.
struct ClientConnectPacket final : ClientPacket<ClientConnectPacket, ClientPacketType::Connect> {
    // Size without the session id's units (the count alone).
    static constexpr int BaseSizeInBytes = ClientPacketHeader::SizeInBytes + 4;

    std::optional<std::string> PlayerSessionId;

    // Always game id -1: a connect packet names no match yet.
    ClientConnectPacket() : ClientPacket(-1, 0) {}
    ClientConnectPacket(std::int32_t playerId, std::optional<std::string> playerSessionId)
        : ClientPacket(-1, playerId), PlayerSessionId(std::move(playerSessionId)) {}

    void WriteBody(Serialization::Serializer& serializer) const;
    void ReadBody(Serialization::Deserializer& deserializer);

    bool operator==(const ClientConnectPacket&) const = default;
};

}  // namespace Velmor::Networking
