#pragma once

#include <cstdint>
#include <string>

#include "core/gameplay/PlayerEventName.h"
#include "simulation/timeline/EmissionType.h"
#include "simulation/timeline/Transform.h"

namespace Velmor {

// A span of ticks: covers In to Out - 1.
struct ClipData {
    std::int32_t In = 0;
    std::int32_t Out = 0;

    std::int32_t Length() const { return Out - In; }
    bool Covers(std::int32_t tick) const { return In <= tick && tick < Out; }
};

struct AnimatorClipData : ClipData {
    // The animation the fighter reports while the clip runs.
    std::string AnimationName;
    // The animation clip the presentation registers a state for.
    std::string Clip;
    // Authoring values; nothing in the battle reads them.
    std::int32_t BlendIn = 0;
    std::int32_t BlendOut = 0;
    std::int32_t Offset = 0;
};

struct TransformClipData : ClipData {
    Velmor::Transform Transform;
};

struct EventData : ClipData {
    Velmor::PlayerEventName PlayerEventName = Velmor::PlayerEventName::DashBackward;
};

// A projectile a move fires; Index tells the projectiles of one move apart.
struct EmissionData : ClipData {
    Velmor::EmissionType EmissionType = Velmor::EmissionType::Grenade;
    std::int32_t Index = 0;
};

}  // namespace Velmor
