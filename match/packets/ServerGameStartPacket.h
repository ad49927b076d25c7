#pragma once

#include <cstdint>

#include "match/packets/ServerPacket.h"

namespace Velmor::Networking {

// The match begins: when, and the world's first state. Sent until the client acknowledges it.
template <typename T>
struct ServerGameStartPacket final : ServerPacket<ServerGameStartPacket<T>, ServerPacketType::GameStart> {
    // The match start in milliseconds of the shared clock (since 1970-01-01 UTC).
    std::int64_t StartTime = 0;
    T State;

    void WriteBody(Serialization::Serializer& serializer) const {
        serializer.AddLong(StartTime);
        State.Serialize(serializer);
    }
    void ReadBody(Serialization::Deserializer& deserializer) {
        StartTime = deserializer.ReadLong();
        State = T{};
        State.Deserialize(deserializer);
    }

    bool operator==(const ServerGameStartPacket&) const = default;
};

}  // namespace Velmor::Networking
