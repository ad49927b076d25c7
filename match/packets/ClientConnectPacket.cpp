/*
 * Writes and reads the session id, the connect packet's one field of its own, after ClientPacket
 * has handled the header.
 */
#include "match/packets/ClientConnectPacket.h"

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor::Networking {

void ClientConnectPacket::WriteBody(Serialization::Serializer& serializer) const {
    serializer.AddString(PlayerSessionId);
}

void ClientConnectPacket::ReadBody(Serialization::Deserializer& deserializer) {
    PlayerSessionId = deserializer.ReadString();
}

}  // namespace Velmor::Networking
