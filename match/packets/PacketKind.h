#pragma once

#include <cstdint>
#include <string>

#include "core/EnumNames.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "match/packets/ClientPacketType.h"
#include "match/packets/ServerPacketType.h"

namespace Velmor::Networking {

// The kind's name, or its number when it names no kind (a peer may send any byte).
template <typename Kind>
std::string KindName(Kind kind) {
    const std::string_view name = EnumName(kind);
    return name.empty() ? std::to_string(static_cast<unsigned>(kind)) : std::string(name);
}

template <typename Kind>
std::string WrongKind(Kind expected, Kind found) {
    return "expected a " + KindName(expected) + " packet, found kind " + KindName(found);
}

// Reads a server packet's kind byte, which must be `expected`: a reader handed the wrong
// datagram fails rather than reading another packet's fields as its own.
inline void ReadServerKind(Serialization::Deserializer& deserializer, ServerPacketType expected) {
    const auto found = static_cast<ServerPacketType>(deserializer.ReadByte());
    if (found != expected) {
        throw Serialization::SerializationError(WrongKind(expected, found));
    }
}

}  // namespace Velmor::Networking
