/*
 * Plays the grabbed fighter's root motion, corrects its distance to the grabber, and turns it
 * last, from the corrected position.
 */
#include "simulation/states/GrabReceiveState.h"

#include "simulation/fighter/Player.h"

namespace Velmor {

void GrabReceiveState::_Tick() {
    if (IsInTransition()) {
        Exit();
        return;
    }
    StateWithPlayerAction::_Tick();
    Player->Position += quatRotate(Player->Rotation, DeltaPosition());
    if (const Velmor::Player* rival = Player->Rival) {
        if (Player->Position.distance(rival->Position) > HoldDistance) {
            // Nearer positions are left alone; beyond the limit the fighter lands in front of the
            // grabber, whichever side it was on.
            Player->Position = rival->Position + HoldDistance * rival->Forward();
        }
    }
    Player->RotatePlayerTowardsLock(Player::RotationSpeed);
}

}  // namespace Velmor
