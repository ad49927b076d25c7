#include "match/packets/ClientConnectPacket.h"

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor::Networking {

void ClientConnectPacket::Serialize(Serialization::Serializer& serializer) const {
    Header.Serialize(serializer);
    serializer.AddString(PlayerSessionId);
}

void ClientConnectPacket::Deserialize(Serialization::Deserializer& deserializer) {
    Header.Deserialize(deserializer, Kind);
    PlayerSessionId = deserializer.ReadString();
}

ClientConnectPacket ClientConnectPacket::FromDeserializer(Serialization::Deserializer& deserializer) {
    ClientConnectPacket packet;
    packet.Deserialize(deserializer);
    return packet;
}

}  // namespace Velmor::Networking
