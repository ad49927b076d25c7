/*
 * Keeps a standing fighter turned towards its lock, and stays on the idle action even after a
 * restore.
 */
#include "simulation/states/IdleState.h"

#include "simulation/fighter/Player.h"

namespace Velmor {

void IdleState::SyncSnapshot(const StateSnapshot& snapshot) {
    StateWithPlayerAction::SyncSnapshot(snapshot);
    // Has to follow the base call, so that it overrides any action restored there.
    PlayerAction = PlayerAction::Idle;
}

void IdleState::_Tick() {
    Player->RotatePlayerTowardsLock(Player::RotationSpeed);
}

}  // namespace Velmor
