#pragma once

#include <cstdint>

namespace Velmor {

// A gold pack of the shop: an amount of gold bought with gems.
class GoldPack {
public:
    // Gems.
    std::int32_t Cost = 0;
    // Gold.
    std::int32_t Amount = 0;
};

}  // namespace Velmor
