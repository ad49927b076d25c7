/*
 * Adds a defense value to the common item record and makes one concrete type for each of four part
 * kinds. The template supplies the kind and the final classes inherit its constructors, so reading
 * and comparison are shared.
 */
#pragma once

#include "records/ItemData.h"

namespace Velmor {

// A defensive part: pilot, armor, legs or shield.
class DefensiveItemData : public ItemData {
public:
    DefensiveItemData() = default;
    explicit DefensiveItemData(JsonConstruct t) : ItemData(t) {}
    // The base gets the tag, not the node, so the one SetData call reads everything, starting with
    // ItemData's fields.
    explicit DefensiveItemData(const JsonNode& node) : ItemData(JsonConstruct{}) {
        DefensiveItemData::SetData(node);
    }

    float Defense = 0;

    void SetData(const JsonNode& node) override;
    // Values are compared at two decimals: 12.341 and 12.344 both give 12.34.
    float ComparableValue() const override { return RoundTwoDecimals(Defense); }
};

// The four defensive kinds differ only in their kind.
template <ItemKind K>
class DefensivePart : public DefensiveItemData {
public:
    DefensivePart() = default;
    explicit DefensivePart(JsonConstruct t) : DefensiveItemData(t) {}
    explicit DefensivePart(const JsonNode& node) : DefensiveItemData(JsonConstruct{}) { SetData(node); }
    ItemKind CameraType() const override { return K; }
};

class PilotData final : public DefensivePart<ItemKind::Pilot> {
public:
    using DefensivePart::DefensivePart;
};
class ArmorData final : public DefensivePart<ItemKind::Armor> {
public:
    using DefensivePart::DefensivePart;
};
class LegData final : public DefensivePart<ItemKind::Leg> {
public:
    using DefensivePart::DefensivePart;
};
class ShieldData final : public DefensivePart<ItemKind::Shield> {
public:
    using DefensivePart::DefensivePart;
};

}  // namespace Velmor
