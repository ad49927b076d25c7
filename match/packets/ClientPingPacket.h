#pragma once

#include <cstdint>

#include "match/packets/ClientPacket.h"

namespace Velmor::Networking {

// The answer to a server ping: its id echoed with the client's clock, 21 bytes.
struct ClientPingPacket final : ClientPacket<ClientPingPacket, ClientPacketType::Ping> {
    static constexpr int SizeInBytes = ClientPacketHeader::SizeInBytes + 12;

    // The Id of the server's ping, unchanged.
    std::int32_t Id = 0;
    // The shared clock when the answer was built (ms since 1970-01-01 UTC).
    std::int64_t Time = 0;

    using ClientPacket::ClientPacket;

    void WriteBody(Serialization::Serializer& serializer) const;
    void ReadBody(Serialization::Deserializer& deserializer);

    bool operator==(const ClientPingPacket&) const = default;
};

}  // namespace Velmor::Networking
