#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Velmor::Networking {

// An IPv4 socket address: the four octets in written order and the port.
struct IPEndPoint {
    std::array<std::uint8_t, 4> Address{};
    std::uint16_t Port = 0;

    static constexpr std::array<std::uint8_t, 4> Loopback{127, 0, 0, 1};

    // "a.b.c.d:port".
    std::string ToString() const;

    bool operator==(const IPEndPoint&) const = default;
};

}  // namespace Velmor::Networking
