#pragma once

#include <cstdint>
#include <vector>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerWeapon.h"

namespace Velmor {

// What a fighter takes from its player record, read once at construction: the battle never
// looks at the record again.
struct FighterLoadout {
    // One attack of the equipped arm or cannon with the item numbers that scale it.
    struct Attack {
        PlayerAction Action = PlayerAction::None;
        // Whether the timeline is looked up for the fighter's weapon.
        bool ForWeapon = false;
        float DamageMultiplier = 1.0f;
        std::int32_t CriticalChance = 0;
        float CriticalMultiplier = 1.0f;
        std::int32_t BleedChance = 0;
        float BleedMultiplierPerSecond = 0.0f;
        std::int32_t BleedDuration = 0;
    };

    std::int32_t Id = 0;
    float HitPoints = 0.0f;
    PlayerWeapon Weapon = PlayerWeapon::Fist;
    float Defense = 0.0f;
    std::vector<PlayerAction> LightAttacks;
    std::vector<PlayerAction> HeavyAttacks;
    std::vector<PlayerAction> RangedAttacks;
    // In the order the attack table is filled; a later entry replaces an earlier one.
    std::vector<Attack> Attacks;
};

}  // namespace Velmor
