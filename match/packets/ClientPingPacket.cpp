/*
 * Writes and reads a ping answer's own fields, the id and then the time; both methods must keep
 * that order, since nothing in the bytes marks a field.
 */
#include "match/packets/ClientPingPacket.h"

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor::Networking {

void ClientPingPacket::WriteBody(Serialization::Serializer& serializer) const {
    serializer.AddInt(Id);
    serializer.AddLong(Time);
}

void ClientPingPacket::ReadBody(Serialization::Deserializer& deserializer) {
    Id = deserializer.ReadInt();
    Time = deserializer.ReadLong();
}

}  // namespace Velmor::Networking
