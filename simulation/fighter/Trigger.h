#pragma once

#include <cstdint>
#include <string>

#include "core/EnumNames.h"
#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/TriggerType.h"

namespace Velmor {

// A pending input trigger: it may start a state up to and including tick Expiration.
struct Trigger {
    Velmor::TriggerType TriggerType = Velmor::TriggerType::AttackLeft;
    std::int32_t Expiration = 0;
    // The dash direction for a dash trigger, None otherwise.
    Velmor::PlayerAction MoveAction = Velmor::PlayerAction::None;

    bool IsAttack() const {
        return TriggerType == Velmor::TriggerType::AttackLeft ||
               TriggerType == Velmor::TriggerType::AttackRight ||
               TriggerType == Velmor::TriggerType::AttackRanged;
    }

    std::string ToString() const {
        return "TriggerType: " + std::string(EnumName(TriggerType)) +
               ", Expiration: " + std::to_string(Expiration) +
               ", MoveAction: " + std::string(EnumName(MoveAction));
    }

    bool operator==(const Trigger&) const = default;
};

}  // namespace Velmor
