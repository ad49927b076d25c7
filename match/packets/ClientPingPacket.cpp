#include "match/packets/ClientPingPacket.h"

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor::Networking {

void ClientPingPacket::Serialize(Serialization::Serializer& serializer) const {
    Header.Serialize(serializer);
    serializer.AddInt(Id);
    serializer.AddLong(Time);
}

void ClientPingPacket::Deserialize(Serialization::Deserializer& deserializer) {
    Header.Deserialize(deserializer, Kind);
    Id = deserializer.ReadInt();
    Time = deserializer.ReadLong();
}

ClientPingPacket ClientPingPacket::FromDeserializer(Serialization::Deserializer& deserializer) {
    ClientPingPacket packet;
    packet.Deserialize(deserializer);
    return packet;
}

}  // namespace Velmor::Networking
