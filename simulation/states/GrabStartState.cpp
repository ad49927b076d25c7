/*
 * Waits out the reach, then tests the grab each tick until a test fails, which stops further
 * tests.
 */
#include "simulation/states/GrabStartState.h"

#include "simulation/fighter/Player.h"

namespace Velmor {

void GrabStartState::_Tick() {
    if (IsInTransition()) {
        Exit();
        return;
    }
    // With a Length of 20 the tests begin at elapsed tick 13.
    if (!Succeeded || elapsedTick() < Length() - 7) {
        return;
    }
    Succeeded = Player->GrabSucceeded();
    Velmor::Player& rival = *Player->Rival;
    if (rival.IsInvincible()) {
        rival.InvincibleHit(Player->Time.CurrentTick);
    }
}

}  // namespace Velmor
