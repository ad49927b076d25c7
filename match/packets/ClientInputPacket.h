#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "match/packets/ClientMessage.h"
#include "match/packets/ClientPacket.h"
#include "match/packets/CountedList.h"

namespace Velmor::Networking {

// The inputs the server has not acknowledged yet, oldest first: 14 bytes plus 24 a message.
template <typename T>
struct ClientInputPacket final : ClientPacket<ClientInputPacket<T>, ClientPacketType::Message> {
    using Base = ClientPacket<ClientInputPacket<T>, ClientPacketType::Message>;
    static constexpr int BaseSizeInBytes = ClientPacketHeader::SizeInBytes + 5;
    // What the client puts into one packet; the count byte would allow 255.
    static constexpr int MaxMessages = 50;

    // The packet's number in the client's packet window.
    std::int32_t Sequence = 0;
    std::uint8_t MessageCount = 0;
    // The first MessageCount entries are the packet's messages.
    std::vector<ClientMessage<T>> Messages;

    using Base::Base;

    void WriteBody(Serialization::Serializer& serializer) const {
        serializer.AddInt(Sequence);
        WriteCounted(serializer, MessageCount, Messages, "Input packet messages");
    }
    void ReadBody(Serialization::Deserializer& deserializer) {
        Sequence = deserializer.ReadInt();
        MessageCount = ReadCounted(deserializer, Messages, "Input packet messages");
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
