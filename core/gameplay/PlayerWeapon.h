/*
 * Defines the three weapon kinds and their names, each name at the index equal to its kind's
 * number.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor {

// The arm weapon's kind.
enum class PlayerWeapon : std::int32_t { Fist = 0, Axe = 1, Chain = 2 };

template <>
struct EnumNames<PlayerWeapon> {
    static constexpr std::array<std::string_view, 3> Names{"Fist", "Axe", "Chain"};
};

}  // namespace Velmor
