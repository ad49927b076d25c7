// Random bytes as a datagram from a client, read as a server reads it through the packets'
// FromDeserializer: refused with SerializationError or taken, never a crash; a taken packet
// writes back to bytes that read again as the same packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "match/packets/ClientConnectPacket.h"
#include "match/packets/ClientHeaderPacket.h"
#include "match/packets/ClientInputPacket.h"
#include "match/packets/ClientPingPacket.h"

namespace {

using namespace Velmor;
using namespace Velmor::Networking;

// Serializes into a buffer of room bytes, then trims it to what was written, so results can be
// compared by content and length.
template <typename Packet>
std::vector<std::uint8_t> Write(const Packet& packet, std::size_t room) {
    std::vector<std::uint8_t> bytes(room);
    Serialization::Serializer serializer(bytes);
    packet.Serialize(serializer);
    bytes.resize(static_cast<std::size_t>(serializer.Size()));
    return bytes;
}

// Packets are compared through their serialized bytes, so no packet type needs an equality
// operator. It must be default constructible and assignable, and have Serialize and
// FromDeserializer.
template <typename Packet>
void RoundTrip(std::span<const std::uint8_t> datagram) {
    Serialization::Deserializer reader(datagram);
    Packet packet;
    try {
        packet = Packet::FromDeserializer(reader);
    } catch (const Serialization::SerializationError&) {
        return;
    }
    // A reader that accepted the packet must not have moved before the start or past the end of
    // the datagram.
    if (reader.Offset < 0 || reader.BitsLeft() < 0) {
        std::abort();
    }
    // The first write is the reference, not the datagram itself, as accepted input need not be in
    // the exact form the writer produces. The extra 64 bytes leave room for a longer form.
    const auto written = Write(packet, datagram.size() + 64);
    Serialization::Deserializer again(written);
    // This second read is outside the try block: a packet whose own output is refused ends the run
    // with an uncaught exception, and one that reads back differently aborts.
    if (Write(Packet::FromDeserializer(again), datagram.size() + 64) != written) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    if (datagram.empty()) {
        return 0;
    }
    // The first byte only picks the packet type. It is not consumed, so each reader starts at the
    // kind byte again.
    switch (static_cast<ClientPacketType>(datagram[0])) {
        case ClientPacketType::Connect:
            RoundTrip<ClientConnectPacket>(datagram);
            break;
        case ClientPacketType::GameStartAck:
            RoundTrip<ClientGameStartAckPacket>(datagram);
            break;
        case ClientPacketType::Ready:
            RoundTrip<ClientReadyPacket>(datagram);
            break;
        case ClientPacketType::Ping:
            RoundTrip<ClientPingPacket>(datagram);
            break;
        case ClientPacketType::Message:
            RoundTrip<ClientInputPacket<GameInput>>(datagram);
            break;
        case ClientPacketType::Disconnect:
            RoundTrip<ClientDisconnectPacket>(datagram);
            break;
        default:
            // Every kind byte a packet does not claim is refused by every reader.
            for (auto read :
                 {+[](Serialization::Deserializer& d) { ClientConnectPacket::FromDeserializer(d); },
                  +[](Serialization::Deserializer& d) { ClientPingPacket::FromDeserializer(d); },
                  +[](Serialization::Deserializer& d) {
                      ClientInputPacket<GameInput>::FromDeserializer(d);
                  }}) {
                // A fresh reader for each function, so one refusal does not leave the next
                // starting partway through the datagram.
                Serialization::Deserializer reader(datagram);
                try {
                    read(reader);
                    // Reached only if the read returned, meaning that an unclaimed kind was
                    // accepted. The catch below cannot absorb an abort.
                    std::abort();
                } catch (const Serialization::SerializationError&) {
                }
            }
            break;
    }
    return 0;
}
