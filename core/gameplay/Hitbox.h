#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor {

// A fighter's hit volumes; Size is their count.
enum class Hitbox : std::int32_t { Left = 0, Right = 1, Hitbox1 = 2, Hitbox2 = 3, Size = 4 };

template <>
struct EnumNames<Hitbox> {
    static constexpr std::array<std::string_view, 5> Names{"Left", "Right", "Hitbox1", "Hitbox2", "Size"};
};

}  // namespace Velmor
