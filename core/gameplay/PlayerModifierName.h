#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor {

// The kinds of timed modifier a fighter can carry.
enum class PlayerModifierName : std::int32_t { Bleeding = 0 };

template <>
struct EnumNames<PlayerModifierName> {
    static constexpr std::array<std::string_view, 1> Names{"Bleeding"};
};

}  // namespace Velmor
