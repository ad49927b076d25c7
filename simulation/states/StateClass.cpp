/*
 * Works out which tested classes a state object belongs to and keeps the bits in the object. The
 * casts need each of those classes complete, hence the includes.
 */
#include "simulation/states/StateClass.h"

#include "simulation/states/AttackState.h"
#include "simulation/states/BlockStartState.h"
#include "simulation/states/BlockState.h"
#include "simulation/states/BlockStunState.h"
#include "simulation/states/GrabReceiveState.h"
#include "simulation/states/GrabStartState.h"
#include "simulation/states/GrabTechState.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/IdleState.h"
#include "simulation/states/KnockDownState.h"
#include "simulation/states/LoseState.h"
#include "simulation/states/StateWithPlayerAction.h"
#include "simulation/states/StuntStateBase.h"
#include "simulation/states/VictoryState.h"
#include "simulation/states/WakeUpState.h"
#include "simulation/states/WalkState.h"

namespace Velmor {

std::uint32_t State::WorkOutClasses() const {
    // Asked first outside the constructors, where the object is of its final class.
    classes = TestedStateClasses::Of(*this);
    // From here on Classes returns the stored bits without casting again, so a result taken too
    // early, inside a constructor, would stick.
    classesKnown = true;
    return classes;
}

}  // namespace Velmor
