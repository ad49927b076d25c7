/*
 * Formats the address for messages; std::to_string widens each octet to int, so it prints as a
 * number.
 */
#include "match/connection/IPEndPoint.h"

namespace Velmor::Networking {

std::string IPEndPoint::ToString() const {
    return std::to_string(Address[0]) + "." + std::to_string(Address[1]) + "." + std::to_string(Address[2]) +
           "." + std::to_string(Address[3]) + ":" + std::to_string(Port);
}

}  // namespace Velmor::Networking
