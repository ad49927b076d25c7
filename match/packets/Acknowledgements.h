#pragma once

#include <cstdint>

namespace Velmor::Networking {

// Calls `acknowledge` with every packet number that (ack, ackBits) of a state packet
// acknowledges: ack itself, and ack - 1 - i for each set bit i (0 to 31). A negative ack
// acknowledges nothing, whatever the bits say; numbers below 0 are never acknowledged.
template <typename Acknowledge>
void ForEachAcknowledged(std::int32_t ack, std::int32_t ackBits, Acknowledge&& acknowledge) {
    if (ack < 0) {
        return;
    }
    acknowledge(ack);
    const auto bits = static_cast<std::uint32_t>(ackBits);
    for (std::int32_t i = 0; i < 32 && ack - 1 - i >= 0; ++i) {
        if ((bits >> i) & 1u) {
            acknowledge(ack - 1 - i);
        }
    }
}

}  // namespace Velmor::Networking
