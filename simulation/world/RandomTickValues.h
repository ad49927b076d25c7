#pragma once

#include <array>
#include <cstdint>

namespace Velmor {

// The per-tick random record handed to the fighters. Nothing fills or reads it, so a battle
// draws no random numbers; it is kept because the fighters receive and store it.
struct RandomTickValues {
    static constexpr std::int32_t MaxRandValues = 20;

    std::int32_t Tick = 0;
    std::array<std::int32_t, MaxRandValues> Values{};
    std::int32_t Count = 0;
    std::int32_t current = 0;
};

}  // namespace Velmor
