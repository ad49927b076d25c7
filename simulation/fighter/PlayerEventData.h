/*
 * Carries one event as plain values with defaults, compared field by field; floats compare
 * exactly, so a NaN time or damage makes an event unequal even to itself.
 */
#pragma once

#include <LinearMath/btVector3.h>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerEventName.h"

namespace Velmor {

// One simulation event for the presentation.
struct PlayerEventData {
    PlayerEventName Name = PlayerEventName::DashBackward;
    Velmor::PlayerAction PlayerAction = Velmor::PlayerAction::None;
    // Match seconds.
    float StartTime = 0.0f;
    btVector3 Position{0.0f, 0.0f, 0.0f};
    btVector3 Direction{0.0f, 0.0f, 0.0f};
    bool HitBlocked = false;
    float HitDamage = 0.0f;

    bool operator==(const PlayerEventData&) const = default;
};

}  // namespace Velmor
