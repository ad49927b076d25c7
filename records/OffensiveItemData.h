#pragma once

#include <cstdint>
#include <memory>

#include "records/AttackData.h"
#include "records/ItemData.h"

namespace Velmor {

// An offensive part: arm weapon or cannon. The fighter copies the multiplier, critical and
// bleed numbers into its attack records.
class OffensiveItemData : public ItemData {
public:
    OffensiveItemData() : AttackData(std::make_unique<Velmor::AttackData>()) {}
    explicit OffensiveItemData(JsonConstruct t) : ItemData(t) {}
    explicit OffensiveItemData(const JsonNode& node) : ItemData(JsonConstruct{}) {
        OffensiveItemData::SetData(node);
    }

    float DamageMultiplier = 0;
    std::int32_t CriticalChance = 0;
    float CriticalMultiplier = 0;
    std::int32_t BleedChance = 0;
    float BleedMultiplierPerSecond = 0;
    std::int32_t BleedDuration = 0;
    std::unique_ptr<Velmor::AttackData> AttackData;

    void SetData(const JsonNode& node) override;
    float ComparableValue() const override { return RoundTwoDecimals(DamageMultiplier); }
};

}  // namespace Velmor
