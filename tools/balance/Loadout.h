#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/RecordEnums.h"

namespace Velmor::Tools {

// One mech's parts from the catalog, by name, the level of its parts and the level of the mech
// itself (its hit points grow with it; a part's level is no mech's). Written
// "ARM+CANNON[+PILOT+ARMOR+LEG+SHIELD][@LEVEL][#MECHLEVEL]"; without defensive parts it takes those
// of the tutorial rival, which every catalog has at rank 1, and without levels the parts and the
// mech are at level 1, as a new player's are.
struct Loadout {
    static constexpr std::int32_t MaxLevel = 50;

    // Part names indexed by ItemKind: pilot, armor, leg, shield, arm, cannon.
    std::array<std::string, 6> Parts;
    std::int32_t Level = 1;
    std::int32_t MechLevel = 1;

    const std::string& Part(ItemKind kind) const { return Parts[static_cast<std::size_t>(kind)]; }
    // The written form, defensive parts and levels left out where they are the defaults.
    std::string Text() const;

    // Nothing on a malformed text (empty names, a level outside 1..MaxLevel, other than two or six names).
    static std::optional<Loadout> Parse(std::string_view text);
};

}  // namespace Velmor::Tools
