/*
 * Tells dashes from other actions and gives a dash its unit direction. Both functions accept
 * values outside the enum, such as an unchecked byte from GameInput.
 */
#pragma once

#include <LinearMath/btVector3.h>

#include "core/gameplay/PlayerAction.h"

namespace Velmor {

struct PlayerActionMethods {
    // Holds for codes 1 to 4 only; None (0) and Attack1 (5) fall just outside.
    static constexpr bool IsDash(PlayerAction action) {
        return action >= PlayerAction::DashBackward && action <= PlayerAction::DashRight;
    }
    // The dash's direction in the fighter's own frame (+Z forward, +X right); zero otherwise.
    static btVector3 GetDirection(PlayerAction action) {
        switch (action) {
            case PlayerAction::DashBackward:
                return {0.0f, 0.0f, -1.0f};
            case PlayerAction::DashForward:
                return {0.0f, 0.0f, 1.0f};
            case PlayerAction::DashLeft:
                return {-1.0f, 0.0f, 0.0f};
            case PlayerAction::DashRight:
                return {1.0f, 0.0f, 0.0f};
            // Callers that normalise or divide by the result must allow for this zero vector.
            default:
                return {0.0f, 0.0f, 0.0f};
        }
    }
};

}  // namespace Velmor
