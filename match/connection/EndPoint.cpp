/*
 * Converts between the packed 64-bit address and the four-octet socket form, using the same byte
 * order both ways, so a value that passes the range checks survives the round trip.
 */
#include "match/connection/EndPoint.h"

#include <stdexcept>
#include <string>

namespace Velmor {

Networking::IPEndPoint EndPoint::ToIPEndPoint() const {
    if (IPAddress < 0 || IPAddress > 0xFFFFFFFFll) {
        throw std::invalid_argument("Not an IPv4 address: " + std::to_string(IPAddress));
    }
    if (Port < 0 || Port > 0xFFFF) {
        throw std::invalid_argument("Not a port: " + std::to_string(Port));
    }
    Networking::IPEndPoint endPoint;
    for (std::size_t i = 0; i < endPoint.Address.size(); ++i) {
        // Octet i comes from bits 8*i upward and the cast drops the rest: 0x0100007F gives 127, 0,
        // 0, 1.
        endPoint.Address[i] = static_cast<std::uint8_t>(IPAddress >> (8 * i));
    }
    endPoint.Port = static_cast<std::uint16_t>(Port);
    return endPoint;
}

EndPoint EndPoint::From(const Networking::IPEndPoint& address) {
    EndPoint endPoint;
    for (std::size_t i = 0; i < address.Address.size(); ++i) {
        endPoint.IPAddress |= static_cast<std::int64_t>(address.Address[i]) << (8 * i);
    }
    endPoint.Port = address.Port;
    return endPoint;
}

}  // namespace Velmor
