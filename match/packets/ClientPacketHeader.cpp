/*
 * Packs the kind into one byte and the two ids into four bytes each, and reads them back in the
 * same order, which both sides of the connection must share.
 */
#include "match/packets/ClientPacketHeader.h"

#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "match/packets/PacketKind.h"

namespace Velmor::Networking {

void ClientPacketHeader::Serialize(Serialization::Serializer& serializer) const {
    serializer.AddByte(static_cast<std::uint8_t>(Type));
    serializer.AddInt(GameId);
    serializer.AddInt(PlayerId);
}

void ClientPacketHeader::Deserialize(Serialization::Deserializer& deserializer) {
    Type = static_cast<ClientPacketType>(deserializer.ReadByte());
    GameId = deserializer.ReadInt();
    PlayerId = deserializer.ReadInt();
}

void ClientPacketHeader::Deserialize(Serialization::Deserializer& deserializer, ClientPacketType expected) {
    Deserialize(deserializer);
    // The kind is checked only after all nine bytes are read, so when this throws, the fields
    // already hold the other packet's values and the deserializer stands past its header.
    if (Type != expected) {
        throw Serialization::SerializationError(WrongKind(expected, Type));
    }
}

std::string ClientPacketHeader::ToString() const {
    return "Type: " + KindName(Type) + " GameId: " + std::to_string(GameId) +
           " PlayerId: " + std::to_string(PlayerId);
}

}  // namespace Velmor::Networking
