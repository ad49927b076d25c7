/*
 * Turns the fighter towards its lock each tick until a transition is due, then exits instead.
 */
#include "simulation/states/BlockStartState.h"

#include "simulation/fighter/Player.h"

namespace Velmor {

void BlockStartState::_Tick() {
    if (IsInTransition()) {
        Exit();
        return;
    }
    Player->RotatePlayerTowardsLock(Player::RotationSpeed);
}

}  // namespace Velmor
