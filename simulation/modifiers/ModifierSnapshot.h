#pragma once

#include <cstdint>

#include "core/gameplay/PlayerModifierName.h"

namespace Velmor {

// The bleeding modifier's own numbers.
struct BleedingSnapshot {
    float EnergyPerSecond = 0.0f;
    std::int32_t Duration = 0;

    bool operator==(const BleedingSnapshot&) const = default;
};

// One running modifier of a fighter's snapshot.
struct ModifierSnapshot {
    PlayerModifierName Name = PlayerModifierName::Bleeding;
    std::int32_t StartTick = 0;
    std::int32_t OriginalStartTick = 0;
    bool Finished = false;
    Velmor::BleedingSnapshot BleedingSnapshot;

    bool operator==(const ModifierSnapshot&) const = default;
};

}  // namespace Velmor
