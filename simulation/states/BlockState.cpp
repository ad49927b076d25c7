/*
 * Only turns the fighter each tick; there is no transition check here.
 */
#include "simulation/states/BlockState.h"

#include "simulation/fighter/Player.h"

namespace Velmor {

void BlockState::_Tick() {
    Player->RotatePlayerTowardsLock(Player::RotationSpeed);
}

}  // namespace Velmor
