#pragma once

#include <array>
#include <string_view>

#include "core/gameplay/PlayerWeapon.h"
#include "records/RecordEnums.h"

namespace Velmor {

// The tutorial rival's parts, by name: the names choose the models it shows. Its arm is an axe.
struct TutorialPart {
    ItemKind Kind;
    std::string_view Name;
};

inline constexpr std::array<TutorialPart, 6> TutorialRivalParts{{{ItemKind::Pilot, "PilotMonkey"},
                                                                 {ItemKind::Armor, "SpikeArmor"},
                                                                 {ItemKind::Leg, "SpikeLeg"},
                                                                 {ItemKind::Shield, "ShieldRefrigerator"},
                                                                 {ItemKind::Arm, "SpikeArmAxe"},
                                                                 {ItemKind::Cannon, "CannonFish"}}};
inline constexpr PlayerWeapon TutorialRivalWeapon = PlayerWeapon::Axe;

}  // namespace Velmor
