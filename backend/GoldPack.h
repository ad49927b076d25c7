#pragma once

#include <cstdint>

namespace Velmor {

// A shop pack that trades gems for gold.
class GoldPack {
public:
    GoldPack(std::int32_t cost, std::int32_t amount) : Cost(cost), Amount(amount) {}

    // The price in gems.
    std::int32_t Cost;
    // The gold given.
    std::int32_t Amount;

    std::int32_t JustAmount() const { return Amount; }
};

}  // namespace Velmor
