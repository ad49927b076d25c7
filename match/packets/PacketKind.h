#pragma once

#include <cstdint>
#include <string>

#include "core/EnumNames.h"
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

}  // namespace Velmor::Networking
