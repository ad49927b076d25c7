/*
 * Defines the event numbers and the table of their names, matched by position.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/EnumNames.h"

namespace Velmor {

// Events the simulation raises for the presentation.
enum class PlayerEventName : std::int32_t {
    // Numbering starts at the first event, with no None. Names shared with PlayerAction therefore
    // have other numbers, DashLeft being 2 here and 3 there, so a cast between the two enums gives
    // the wrong value.
    DashBackward = 0,
    DashForward = 1,
    DashLeft = 2,
    DashRight = 3,
    InvincibleHit = 4,
    Hit = 5,
    HitTaken = 6,
    Fall = 7,
    GrabConnect = 8,
    Execute = 9,
    Muzzle = 10,
    Explode = 11,
    Tech = 12,
    Critical = 13,
    Health = 14,
    Attack1 = 15,
    Attack2 = 16,
    Attack3 = 17,
    HeavyAttack1 = 18,
    HeavyAttack2 = 19,
    HeavyAttack3 = 20,
    Shield = 21,
    Grab = 22
};

template <>
struct EnumNames<PlayerEventName> {
    // A name's index is its event's number: "Health" stands at 14.
    static constexpr std::array<std::string_view, 23> Names{
        "DashBackward", "DashForward",  "DashLeft",     "DashRight", "InvincibleHit", "Hit",
        "HitTaken",     "Fall",         "GrabConnect",  "Execute",   "Muzzle",        "Explode",
        "Tech",         "Critical",     "Health",       "Attack1",   "Attack2",       "Attack3",
        "HeavyAttack1", "HeavyAttack2", "HeavyAttack3", "Shield",    "Grab"};
};

}  // namespace Velmor
