/*
 * Fills parts from back-end nodes and derives the attack chains of arms and cannons. Each SetData
 * calls its base's first and then adds its own fields, so an arm passes through OffensiveItemData
 * and ItemData. Storage is much narrower and keeps just the id, level and AccPoints. The chains
 * are built from the attack records on first use and then reused, so SetData has to run before
 * they are asked for.
 */
#include "records/ItemData.h"

#include <cmath>

#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"
#include "records/ArmData.h"
#include "records/CannonData.h"
#include "records/DefensiveItemData.h"

namespace Velmor {

void ItemData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Id = node["id"].AsInt();
    Rarity = node["rarity"].AsEnum(ItemRarity::Common);
    Name = node["name"].AsString();
    Level = node["level"].AsInt();
    MaxLevel = node["max_level"].AsInt();
    Points = node["points"].AsInt();
    PointsToUpgrade = node["points_to_upgrade"].AsInt();
    GoldToUpgrade = node["gold_to_upgrade"].AsInt();
    XP = node["xp"].AsInt();
}

void ItemData::Serialize(Serialization::KeyBasedSerializer& serializer) const {
    serializer.AddInt("Id", Id);
    serializer.AddInt("Level", Level);
    serializer.AddInt("AccPoints", AccPoints);
}

// The other fields keep what they had, so a newly restored part has no name, rarity or upgrade
// costs from storage.
void ItemData::Deserialize(Serialization::KeyBasedDeserializer& deserializer) {
    Id = deserializer.ReadInt("Id", 0);
    Level = deserializer.ReadInt("Level", 0);
    AccPoints = deserializer.ReadInt("AccPoints", 0);
}

// The Id alone decides; a null pointer or a record of another type makes the cast null and gives
// false.
bool ItemData::Equals(const ServerData* other) const {
    const auto* part = dynamic_cast<const ItemData*>(other);
    return part != nullptr && part->Id == Id;
}

// 2.125 becomes 212.5, rounds to 212 and gives 2.12; 2.375 becomes 237.5, then 238, and gives
// 2.38.
float ItemData::RoundTwoDecimals(float value) {
    // nearbyint rounds halves to even under the default rounding mode.
    return static_cast<float>(std::nearbyint(static_cast<double>(value) * 100.0) / 100.0);
}

void DefensiveItemData::SetData(const JsonNode& node) {
    ItemData::SetData(node);
    Defense = node["defense"].AsFloat();
}

void OffensiveItemData::SetData(const JsonNode& node) {
    ItemData::SetData(node);
    DamageMultiplier = node["damage_multiplier"].AsFloat();
    // The critical and bleed fields are optional: one absent from the node keeps its current value
    // instead of going to zero.
    if (const auto n = node["critical_chance"]; n.IsPresent()) {
        CriticalChance = n.AsInt();
    }
    if (const auto n = node["critical_multiplier"]; n.IsPresent()) {
        CriticalMultiplier = n.AsFloat();
    }
    if (const auto n = node["bleed_chance"]; n.IsPresent()) {
        BleedChance = n.AsInt();
    }
    if (const auto n = node["bleed_multiplier_per_second"]; n.IsPresent()) {
        BleedMultiplierPerSecond = n.AsFloat();
    }
    if (const auto n = node["bleed_duration"]; n.IsPresent()) {
        BleedDuration = n.AsInt();
    }
    AttackData = FromJson<Velmor::AttackData>(node["attack"]);
}

void ArmData::SetData(const JsonNode& node) {
    OffensiveItemData::SetData(node);
    Weapon = node["kind"].AsEnum(PlayerWeapon::Fist);
    AttackSetsData = ListFromJson<AttackSetData>(node["attack_sets"]);
}

// Null and unnamed sets are skipped, and the first match wins. The result points into
// AttackSetsData, so it is good only until that list is replaced.
const AttackSetData& ArmData::GetAttackSetData(std::string_view name) const {
    for (const auto& set : AttackSetsData) {
        if (set && set->Name && *set->Name == name) {
            return *set;
        }
    }
    throw RecordError("AttackSetData not found, name: " + std::string(name));
}

std::vector<PlayerAction> ArmData::GetPlayerActionsFromAttackSetData(std::string_view name) const {
    const AttackSetData& set = GetAttackSetData(name);
    std::vector<PlayerAction> actions;
    actions.reserve(set.AttacksData.size());
    for (const auto& attack : set.AttacksData) {
        actions.push_back(attack->PlayerAction());
    }
    return actions;
}

// A missing "Down" set throws before the cache is assigned, so the next call tries again.
const std::vector<PlayerAction>& ArmData::LightAttackChain() const {
    if (!lightAttackChain) {
        lightAttackChain =
            std::make_shared<const std::vector<PlayerAction>>(GetPlayerActionsFromAttackSetData("Down"));
    }
    return *lightAttackChain;
}

const std::vector<PlayerAction>& ArmData::HeavyAttackChain() const {
    if (!heavyAttackChain) {
        heavyAttackChain =
            std::make_shared<const std::vector<PlayerAction>>(GetPlayerActionsFromAttackSetData("Up"));
    }
    return *heavyAttackChain;
}

const std::vector<PlayerAction>& CannonData::RangedAttackChain() const {
    if (!rangedAttackChain) {
        if (!AttackData) {
            throw RecordError("cannon has no attack record");
        }
        // The 1 is a count: the chain holds one action, taken from the cannon's single attack
        // record.
        rangedAttackChain = std::make_shared<const std::vector<PlayerAction>>(1, AttackData->PlayerAction());
    }
    return *rangedAttackChain;
}

}  // namespace Velmor
