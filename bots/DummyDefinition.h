/*
 * Holds the settings of a training dummy as plain data, with one reaction rule for each kind of
 * response and one way of moving, and has no behaviour of its own.
 */
#pragma once

#include <cstdint>

namespace Velmor::Ai {

// How a training dummy behaves: which reactions it shows and how it moves.
struct DummyDefinition {
    enum class ReactionType : std::int32_t { AfterFirstHit = 0, Always = 1, Never = 2, Random = 3 };
    enum class MoveType : std::int32_t {
        None = 0,
        Mimic = 1,
        Mirror = 2,
        WalkLeft = 3,
        WalkRight = 4,
        WalkForward = 5,
        WalkBackward = 6,
        DashingLeft = 7,
        DashingRight = 8,
        DashingForward = 9,
        DashingBackward = 10
    };

    // Left at these defaults, a dummy stands still and shows no reaction, so a setup names only
    // what it wants changed.
    ReactionType Blocking = ReactionType::Never;
    bool LightAttackAfterBlock = false;
    MoveType Moving = MoveType::None;
    ReactionType Ranged = ReactionType::Never;
    ReactionType RangedOnRanged = ReactionType::Never;
    ReactionType DashOnGrab = ReactionType::Never;
    ReactionType DashOnWakeup = ReactionType::Never;
};

}  // namespace Velmor::Ai
