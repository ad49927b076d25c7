/*
 * Defines the state numbers and the table of their names, matched by position.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor {

// The fighter's states; no state object carries OutOfStamina.
enum class PlayerStateName : std::int32_t {
    Idle = 0,
    WakeUp = 1,
    KnockDown = 2,
    KnockDownDead = 3,
    // Its string must stay in Names as well: without it "BlockStun" would move from index 5 to 4.
    OutOfStamina = 4,
    BlockStun = 5,
    HitStun = 6,
    Walk = 7,
    // One value here, where PlayerAction has four dash codes; the state alone does not tell the
    // direction.
    Dash = 8,
    Attack = 9,
    Lose = 10,
    Victory = 11,
    Block = 12,
    GrabStart = 13,
    Grab = 14,
    GrabReceive = 15,
    GrabWhiff = 16,
    GrabTech = 17,
    BlockStart = 18
};

template <>
struct EnumNames<PlayerStateName> {
    static constexpr std::array<std::string_view, 19> Names{
        "Idle", "WakeUp",      "KnockDown", "KnockDownDead", "OutOfStamina", "BlockStun", "HitStun",
        "Walk", "Dash",        "Attack",    "Lose",          "Victory",      "Block",     "GrabStart",
        "Grab", "GrabReceive", "GrabWhiff", "GrabTech",      "BlockStart"};
};

}  // namespace Velmor
