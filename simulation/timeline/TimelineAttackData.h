#pragma once

// The attack record a timeline carries. The game records provide it; until they are in
// the build, a stand-in with the same fields keeps the timelines loadable.
#if __has_include("records/AttackData.h")
#include "records/AttackData.h"
#else
#include <cstdint>
#include <string>

#include "core/gameplay/AttackDirection.h"

namespace Velmor {

struct AttackData {
    std::int32_t Id = 0;
    std::string Name;
    float Damage = 0.0f;
    float KnockBack = 0.0f;
    float PushBack = 0.2f;
    std::int32_t BlockStun = 16;
    std::int32_t HitStun = 18;
    AttackDirection Direction = AttackDirection::Front;
    std::int32_t CriticalChance = 0;
    float CriticalMultiplier = 1.0f;
    std::int32_t BleedChance = 0;
    float BleedMultiplierPerSecond = 0.0f;
    std::int32_t BleedDuration = 0;
};

}  // namespace Velmor
#endif
