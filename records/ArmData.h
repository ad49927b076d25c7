#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/gameplay/PlayerWeapon.h"
#include "records/AttackSetData.h"
#include "records/OffensiveItemData.h"

namespace Velmor {

// The arm weapon; its attack sets "Down" and "Up" are the light and heavy attack chains.
class ArmData final : public OffensiveItemData {
public:
    ArmData() = default;
    explicit ArmData(JsonConstruct t) : OffensiveItemData(t) {}
    explicit ArmData(const JsonNode& node) : OffensiveItemData(JsonConstruct{}) { ArmData::SetData(node); }

    PlayerWeapon Weapon = PlayerWeapon::Fist;
    std::vector<std::unique_ptr<AttackSetData>> AttackSetsData;

    void SetData(const JsonNode& node) override;
    ItemKind CameraType() const override { return ItemKind::Arm; }

    // RecordError "AttackSetData not found, name: " + name when no set bears the name.
    const AttackSetData& GetAttackSetData(std::string_view name) const;
    std::vector<PlayerAction> GetPlayerActionsFromAttackSetData(std::string_view name) const;
    // Built on first read and then the same list every time; later changes do not reach it.
    const std::vector<PlayerAction>& LightAttackChain() const;
    const std::vector<PlayerAction>& HeavyAttackChain() const;

private:
    mutable std::shared_ptr<const std::vector<PlayerAction>> lightAttackChain;
    mutable std::shared_ptr<const std::vector<PlayerAction>> heavyAttackChain;
};

}  // namespace Velmor
