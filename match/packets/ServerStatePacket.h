#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/serialization/ISerializable.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "match/packets/PacketKind.h"

namespace Velmor::Networking {

// The authoritative world at one tick, which of the client's input packets the server has
// seen, and the rival's inputs the client needs to simulate on from that tick. A state with
// projectiles shifts everything after it off byte boundaries; the bit stream carries that.
template <typename SnapshotType, typename InputType>
struct ServerStatePacket : Serialization::ISerializable {
    static constexpr ServerPacketType Kind = ServerPacketType::State;
    // Bytes besides the state and the inputs.
    static constexpr int BaseSizeInBytes = 22;

    // Always Kind: written as the packet's own kind whatever it holds.
    ServerPacketType Type = Kind;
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

    void Serialize(Serialization::Serializer& serializer) const override {
        if (InputsCount > Inputs.size()) {
            throw std::logic_error("State packet counts " + std::to_string(InputsCount) +
                                   " inputs but holds " + std::to_string(Inputs.size()));
        }
        serializer.AddByte(static_cast<std::uint8_t>(Kind));
        serializer.AddInt(GameId);
        serializer.AddInt(Sequence);
        serializer.AddInt(Ack);
        serializer.AddInt(AckBits);
        serializer.AddInt(LastMessageSequence);
        State.Serialize(serializer);
        serializer.AddByte(InputsCount);
        for (std::size_t i = 0; i < InputsCount; ++i) {
            Inputs[i].Serialize(serializer);
        }
    }

    void Deserialize(Serialization::Deserializer& deserializer) override {
        ReadServerKind(deserializer, Kind);
        Type = Kind;
        GameId = deserializer.ReadInt();
        Sequence = deserializer.ReadInt();
        Ack = deserializer.ReadInt();
        AckBits = deserializer.ReadInt();
        LastMessageSequence = deserializer.ReadInt();
        State = SnapshotType{};
        State.Deserialize(deserializer);
        InputsCount = deserializer.ReadByte();
        // The count comes from the peer: check it against the data before making room.
        if (deserializer.BitsLeft() < static_cast<std::int64_t>(InputsCount) * InputType::SizeInBytes * 8) {
            throw Serialization::SerializationError("State packet counts " + std::to_string(InputsCount) +
                                                    " inputs, more than its data holds");
        }
        Inputs.clear();
        Inputs.reserve(InputsCount);
        for (std::size_t i = 0; i < InputsCount; ++i) {
            Inputs.emplace_back().Deserialize(deserializer);
        }
    }

    // ReceivedTime is the receiver's, not part of the packet.
    bool operator==(const ServerStatePacket& other) const {
        return GameId == other.GameId && Sequence == other.Sequence && Ack == other.Ack &&
               AckBits == other.AckBits && LastMessageSequence == other.LastMessageSequence &&
               State == other.State && InputsCount == other.InputsCount && Inputs == other.Inputs;
    }
};

}  // namespace Velmor::Networking
