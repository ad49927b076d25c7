/*
 * Slides the fighter backwards along its own facing, taking only the length of the root motion.
 */
#include "simulation/states/GrabTechState.h"

#include "simulation/fighter/Player.h"

namespace Velmor {

void GrabTechState::_Tick() {
    if (IsInTransition()) {
        Exit();
        return;
    }
    StateWithPlayerAction::_Tick();
    Player->Position -= Player->Forward() * DeltaPosition().length();
}

}  // namespace Velmor
