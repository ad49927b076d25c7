#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerStateName.h"
#include "core/math/ExtendVector.h"

namespace Velmor {
class Player;
}

namespace Velmor::Ai {

// What the bots and the dummy read of a fighter, with defined answers for a fighter that has
// no state yet or a state without a timeline.
struct FighterFacts {
    static PlayerStateName StateName(const Player& player);
    // The action of the current state; None for a state that plays no action.
    static PlayerAction StateAction(const Player& player);
    static bool InAttack(const Player& player);
    // Ticks the current state has run (its own clock).
    static std::int32_t ElapsedTicks(const Player& player);
    static std::int32_t StartTick(const Player& player);
    static std::int32_t OriginalStartTick(const Player& player);
    // The first tick at which the current move can hurt; 0 without a state.
    static std::int32_t FirstActiveTick(const Player& player);
    // A hand hit volume of the current move is active at the state's elapsed tick.
    static bool HandHitboxActive(const Player& player);
    static bool StateFinished(const Player& player);
    // Position and facing flattened to the floor (height 0).
    static btVector3 Floor(const btVector3& v) { return {v.x(), 0.0f, v.z()}; }
    // The signed angle in degrees from one direction to another about the up axis: how the bots
    // measure every turn.
    static float Turn(const btVector3& from, const btVector3& to) {
        return ExtendVector3::SignedAngle(from, to, ExtendVector3::Up());
    }
};

}  // namespace Velmor::Ai
