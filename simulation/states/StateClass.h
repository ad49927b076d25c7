#pragma once

#include <cstdint>
#include <type_traits>

#include "simulation/states/State.h"

namespace Velmor {

class AttackState;
class BlockStartState;
class BlockState;
class BlockStunState;
class GrabReceiveState;
class GrabStartState;
class GrabTechState;
class HitStunState;
class IdleState;
class KnockDownState;
class LoseState;
class StateWithPlayerAction;
class StuntStateBase;
class VictoryState;
class WakeUpState;
class WalkState;

// Classes that state objects are tested for, one bit each.
template <typename... Classes>
struct StateClassList {
    static_assert(sizeof...(Classes) <= 32);

    template <typename T>
    static constexpr std::uint32_t Bit() {
        std::uint32_t bit = 0;
        std::uint32_t index = 0;
        ((bit |= std::is_same_v<T, Classes> ? 1u << index : 0u, ++index), ...);
        return bit;
    }
    // Which of the classes the object belongs to; the classes must be complete here.
    static std::uint32_t Of(const State& state) {
        std::uint32_t bits = 0;
        ((bits |= dynamic_cast<const Classes*>(&state) != nullptr ? Bit<Classes>() : 0u), ...);
        return bits;
    }
};

// The classes a fighter tests its state and its rival's for, many times a tick.
using TestedStateClasses =
    StateClassList<StateWithPlayerAction, AttackState, StuntStateBase, HitStunState, BlockStunState,
                   KnockDownState, IdleState, WalkState, BlockStartState, BlockState, GrabStartState,
                   GrabReceiveState, GrabTechState, WakeUpState, LoseState, VictoryState>;

// Whether the state is a T or of a class derived from it, as a dynamic_cast tells, but from the
// bits the object worked out once (State::Classes); false for none. So Is<KnockDownState> holds
// for the dead variant too: a test for the exact state compares its Name.
template <typename T>
bool Is(const State* state) {
    constexpr std::uint32_t bit = TestedStateClasses::Bit<T>();
    static_assert(bit != 0, "add the class to TestedStateClasses");
    return state != nullptr && (state->Classes() & bit) != 0;
}

// The state as a T, or null; T must be complete where this is used.
template <typename T>
const T* As(const State* state) {
    return Is<T>(state) ? static_cast<const T*>(state) : nullptr;
}
template <typename T>
T* As(State* state) {
    return Is<T>(state) ? static_cast<T*>(state) : nullptr;
}

}  // namespace Velmor
