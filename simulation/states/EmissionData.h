#pragma once

#include <cstdint>

#include "core/gameplay/PlayerAction.h"
#include "simulation/timeline/EmissionType.h"

namespace Velmor::Simulation {

// One projectile spawn request of a fighter state; made from the timeline's emission clip
// (Velmor::EmissionData), which shares the name, hence the namespace.
struct EmissionData {
    std::int32_t PlayerId = 0;
    Velmor::EmissionType EmissionType = Velmor::EmissionType::Grenade;
    std::int32_t Index = 0;
    std::int32_t Tick = 0;
    Velmor::PlayerAction PlayerAction = Velmor::PlayerAction::None;

    bool operator==(const EmissionData&) const = default;
};

}  // namespace Velmor::Simulation
