#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/serialization/Deserializer.h"
#include "core/serialization/ISerializable.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "match/packets/ClientMessage.h"
#include "match/packets/ClientPacketHeader.h"

namespace Velmor::Networking {

// The inputs the server has not acknowledged yet, oldest first: 14 bytes plus 24 a message.
template <typename T>
struct ClientInputPacket : Serialization::ISerializable {
    static constexpr ClientPacketType Kind = ClientPacketType::Message;
    static constexpr int BaseSizeInBytes = ClientPacketHeader::SizeInBytes + 5;
    // What the client puts into one packet; the count byte would allow 255.
    static constexpr int MaxMessages = 50;

    ClientPacketHeader Header{Kind, 0, 0};
    // The packet's number in the client's packet window.
    std::int32_t Sequence = 0;
    std::uint8_t MessageCount = 0;
    // The first MessageCount entries are the packet's messages.
    std::vector<ClientMessage<T>> Messages;

    ClientInputPacket() = default;
    ClientInputPacket(std::int32_t gameId, std::int32_t playerId) : Header(Kind, gameId, playerId) {}

    void Serialize(Serialization::Serializer& serializer) const override {
        if (MessageCount > Messages.size()) {
            throw std::logic_error("Input packet counts " + std::to_string(MessageCount) +
                                   " messages but holds " + std::to_string(Messages.size()));
        }
        Header.Serialize(serializer);
        serializer.AddInt(Sequence);
        serializer.AddByte(MessageCount);
        for (std::size_t i = 0; i < MessageCount; ++i) {
            Messages[i].Serialize(serializer);
        }
    }

    void Deserialize(Serialization::Deserializer& deserializer) override {
        Header.Deserialize(deserializer, Kind);
        Sequence = deserializer.ReadInt();
        MessageCount = deserializer.ReadByte();
        // The count comes from the peer: check it against the data before making room.
        if (deserializer.BitsLeft() <
            static_cast<std::int64_t>(MessageCount) * ClientMessage<T>::SizeInBytes * 8) {
            throw Serialization::SerializationError("Input packet counts " + std::to_string(MessageCount) +
                                                    " messages, more than its data holds");
        }
        Messages.assign(MessageCount, ClientMessage<T>{});
        for (ClientMessage<T>& message : Messages) {
            message.Deserialize(deserializer);
        }
    }

    static ClientInputPacket FromDeserializer(Serialization::Deserializer& deserializer) {
        ClientInputPacket packet;
        packet.Deserialize(deserializer);
        return packet;
    }

    // "[sequence] => " and the numbers of the messages it carries.
    std::string ToString() const {
        std::string text = "[" + std::to_string(Sequence) + "] => ";
        for (std::size_t i = 0; i < MessageCount && i < Messages.size(); ++i) {
            if (i > 0) {
                text += ", ";
            }
            text += std::to_string(Messages[i].Sequence);
        }
        return text;
    }

    bool operator==(const ClientInputPacket&) const = default;
};

}  // namespace Velmor::Networking
