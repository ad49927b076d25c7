#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor {

// The side an attack comes from.
enum class AttackDirection : std::int32_t { Front = 0, Left = 1, Right = 2 };

template <>
struct EnumNames<AttackDirection> {
    static constexpr std::array<std::string_view, 3> Names{"Front", "Left", "Right"};
};

}  // namespace Velmor
