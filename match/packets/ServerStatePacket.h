#pragma once

#include <cstdint>
#include <vector>

#include "match/packets/CountedList.h"
#include "match/packets/ServerPacket.h"

namespace Velmor::Networking {

// The authoritative world at one tick, which of the client's input packets the server has
// seen, and the rival's inputs the client needs to simulate on from that tick. A state with
// projectiles shifts everything after it off byte boundaries; the bit stream carries that.
template <typename SnapshotType, typename InputType>
struct ServerStatePacket final
    : ServerPacket<ServerStatePacket<SnapshotType, InputType>, ServerPacketType::State> {
    // Bytes besides the state and the inputs.
    static constexpr int BaseSizeInBytes = 22;

    std::int32_t GameId = 0;
    // The server's own packet counter; the client has no use for it.
    std::int32_t Sequence = 0;
    // The newest client input packet the server has received; negative when none.
    std::int32_t Ack = -1;
    // Bit i set: client packet Ack - 1 - i was received too.
    std::int32_t AckBits = 0;
    // The server's last message number; the client has no use for it.
    std::int32_t LastMessageSequence = 0;
    SnapshotType State;
    std::uint8_t InputsCount = 0;
    // The rival's inputs, each applied at its own Tick; the first InputsCount are written.
    std::vector<InputType> Inputs;
    // Shared-clock milliseconds when the client received it; never on the wire.
    std::int64_t ReceivedTime = 0;

    void WriteBody(Serialization::Serializer& serializer) const {
        serializer.AddInt(GameId);
        serializer.AddInt(Sequence);
        serializer.AddInt(Ack);
        serializer.AddInt(AckBits);
        serializer.AddInt(LastMessageSequence);
        State.Serialize(serializer);
        WriteCounted(serializer, InputsCount, Inputs, "State packet inputs");
    }
    void ReadBody(Serialization::Deserializer& deserializer) {
        GameId = deserializer.ReadInt();
        Sequence = deserializer.ReadInt();
        Ack = deserializer.ReadInt();
        AckBits = deserializer.ReadInt();
        LastMessageSequence = deserializer.ReadInt();
        State = SnapshotType{};
        State.Deserialize(deserializer);
        InputsCount = ReadCounted(deserializer, Inputs, "State packet inputs");
    }

    // ReceivedTime is the receiver's, not part of the packet.
    bool operator==(const ServerStatePacket& other) const {
        return GameId == other.GameId && Sequence == other.Sequence && Ack == other.Ack &&
               AckBits == other.AckBits && LastMessageSequence == other.LastMessageSequence &&
               State == other.State && InputsCount == other.InputsCount && Inputs == other.Inputs;
    }
};

}  // namespace Velmor::Networking
