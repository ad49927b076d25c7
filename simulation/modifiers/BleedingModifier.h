#pragma once

#include <cstdint>

#include "simulation/modifiers/Modifier.h"

namespace Velmor {

// Loses EnergyPerSecond of health on its first tick and every 60 ticks after, until its
// elapsed tick reaches Duration.
class BleedingModifier : public Modifier {
public:
    BleedingModifier() : Modifier(PlayerModifierName::Bleeding) {}

    float EnergyPerSecond = 0.0f;
    std::int32_t Duration = 0;

    void PreInitialize(float energyPerSecond, std::int32_t duration) {
        EnergyPerSecond = energyPerSecond;
        Duration = duration;
    }

    ModifierSnapshot Snapshot() const override;
    void SyncSnapshot(const ModifierSnapshot& snapshot) override;
    std::int32_t Length() const override { return Duration; }

protected:
    void _Tick() override;
};

}  // namespace Velmor
