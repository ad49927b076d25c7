/*
 * Defines the trigger numbers and their names, matched by position.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor {

// A pending input trigger.
enum class TriggerType : std::int32_t {
    AttackLeft = 0,
    AttackRight = 1,
    Dash = 2,
    // The numbers are separate from PlayerAction's, where Grab is 17, so the two cannot be cast
    // into each other.
    Grab = 3,
    AttackRanged = 4
};

template <>
struct EnumNames<TriggerType> {
    static constexpr std::array<std::string_view, 5> Names{"AttackLeft", "AttackRight", "Dash", "Grab",
                                                           "AttackRanged"};
};

}  // namespace Velmor
