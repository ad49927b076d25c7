#pragma once

#include <string>
#include <string_view>

#include "records/ChestData.h"
#include "records/MyData.h"
#include "records/RecordEnums.h"

namespace Velmor {

// Where each part kind lives: its record classes, its lists in the records and its names in the
// database (the kind's name in lower case: table "pilots", ownership "user_has_pilots", contents
// "chest_has_pilots", column "pilot_id").
template <ItemKind K>
struct PartKind;

#define VELMOR_PART_KIND(KIND, NAME, RECORD, CHEST_ENTRY, LIST)                                 \
    template <>                                                                                 \
    struct PartKind<ItemKind::KIND> {                                                           \
        static constexpr ItemKind Kind = ItemKind::KIND;                                        \
        static constexpr std::string_view Name = NAME;                                          \
        using Record = RECORD;                                                                  \
        using ChestEntry = CHEST_ENTRY;                                                         \
        static auto& Owned(MyData& data) { return data.LIST##sData; }                           \
        static const auto& Owned(const MyData& data) { return data.LIST##sData; }               \
        static auto& All(MyData& data) { return data.All##LIST##sData; }                        \
        static auto& Equipped(UserData& user) { return user.Equipped##LIST##Data; }             \
        static const auto& Equipped(const UserData& user) { return user.Equipped##LIST##Data; } \
        static auto& InChest(ChestData& chest) { return chest.LIST##sData; }                    \
    };

VELMOR_PART_KIND(Pilot, "pilot", PilotData, ChestPilotData, Pilot)
VELMOR_PART_KIND(Armor, "armor", ArmorData, ChestArmorData, Armor)
VELMOR_PART_KIND(Leg, "leg", LegData, ChestLegData, Leg)
VELMOR_PART_KIND(Shield, "shield", ShieldData, ChestShieldData, Shield)
VELMOR_PART_KIND(Arm, "arm", ArmData, ChestArmData, Arm)
VELMOR_PART_KIND(Cannon, "cannon", CannonData, ChestCannonData, Cannon)

#undef VELMOR_PART_KIND

// Calls visit(PartKind<K>{}) for every kind, in the order Pilot, Armor, Leg, Shield, Arm, Cannon.
template <typename Visit>
void ForEachPartKind(Visit&& visit) {
    visit(PartKind<ItemKind::Pilot>{});
    visit(PartKind<ItemKind::Armor>{});
    visit(PartKind<ItemKind::Leg>{});
    visit(PartKind<ItemKind::Shield>{});
    visit(PartKind<ItemKind::Arm>{});
    visit(PartKind<ItemKind::Cannon>{});
}

// The kind's catalog table joined with its ownership table ("uhi"); the caller adds the conditions.
inline std::string OwnedPartsFrom(std::string_view kind) {
    const std::string k(kind);
    return k + "s INNER JOIN user_has_" + k + "s AS uhi ON " + k + "s.id = uhi." + k + "_id";
}

}  // namespace Velmor
