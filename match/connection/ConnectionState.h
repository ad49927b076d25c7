#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor::Networking {

enum class ConnectionState : std::int32_t {
    // Constructed.
    Idle = 0,
    // The socket is connected and the threads run.
    Connecting = 1,
    // The first connect acknowledgement arrived.
    Connected = 2,
    // Never entered by the client.
    Terminated = 3
};

}  // namespace Velmor::Networking

namespace Velmor {

template <>
struct EnumNames<Networking::ConnectionState> {
    static constexpr std::array<std::string_view, 4> Names{"Idle", "Connecting", "Connected", "Terminated"};
};

}  // namespace Velmor
