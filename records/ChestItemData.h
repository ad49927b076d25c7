#pragma once

#include <cstdint>
#include <memory>

#include "records/ItemData.h"
#include "records/ServerData.h"

namespace Velmor {

// One reward entry of a chest. Replies carry no reward details, so only the local back end
// fills entries (it sets the part and the counts); they are never stored.
class ChestItemData : public ServerData {
public:
    ChestItemData() = default;
    explicit ChestItemData(JsonConstruct) {}
    explicit ChestItemData(const JsonNode& node) { ChestItemData::SetData(node); }

    std::shared_ptr<Velmor::ItemData> ItemData;
    std::int32_t Points = 0;
    std::int32_t Gold = 0;

    void SetData(const JsonNode&) override {}
    // The part kind of the list the entry sits in.
    virtual ItemKind Kind() const = 0;
};

template <ItemKind K>
class ChestPart final : public ChestItemData {
public:
    ChestPart() = default;
    explicit ChestPart(JsonConstruct t) : ChestItemData(t) {}
    explicit ChestPart(const JsonNode& node) : ChestItemData(node) {}
    ItemKind Kind() const override { return K; }
};

using ChestPilotData = ChestPart<ItemKind::Pilot>;
using ChestArmorData = ChestPart<ItemKind::Armor>;
using ChestLegData = ChestPart<ItemKind::Leg>;
using ChestShieldData = ChestPart<ItemKind::Shield>;
using ChestArmData = ChestPart<ItemKind::Arm>;
using ChestCannonData = ChestPart<ItemKind::Cannon>;

}  // namespace Velmor
