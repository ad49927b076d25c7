#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/gameplay/AttackDirection.h"
#include "core/gameplay/PlayerAction.h"
#include "records/ServerData.h"

namespace Velmor {

// One attack's numbers. Replies fill only Id and Name; the numbers come from the move
// timelines, whose attack records carry these fields under these names.
class AttackData : public ServerData {
public:
    AttackData() = default;
    explicit AttackData(JsonConstruct) {}
    explicit AttackData(const JsonNode& node) { AttackData::SetData(node); }

    std::int32_t Id = 0;
    std::optional<std::string> Name;
    float Damage = 0;
    float KnockBack = 0;
    float PushBack = 0.2f;
    std::int32_t BlockStun = 16;
    std::int32_t HitStun = 18;
    AttackDirection Direction = AttackDirection::Front;
    std::int32_t CriticalChance = 0;
    float CriticalMultiplier = 1;
    std::int32_t BleedChance = 0;
    float BleedMultiplierPerSecond = 0;
    std::int32_t BleedDuration = 0;

    void SetData(const JsonNode& node) override;

    // The action named by Name; RecordError when no action bears that name.
    Velmor::PlayerAction PlayerAction() const;
    bool IsKnockDown() const { return KnockBack != 0; }
};

}  // namespace Velmor
