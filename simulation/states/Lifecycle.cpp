/*
 * Binds a lifecycle object to its fighter and that fighter's clock; Enter stamps both start ticks
 * from the clock, so Initialize has to run first.
 */
#include "simulation/states/Lifecycle.h"

#include "core/gameplay/GameTime.h"
#include "simulation/fighter/Player.h"

namespace Velmor {

void Lifecycle::Initialize(Velmor::Player& player) {
    Player = &player;
    currentTick = player.Time.CurrentTick;
}

void Lifecycle::Enter() {
    Finished = false;
    startTick = Player->Time.CurrentTick;
    originalStartTick = Player->Time.CurrentTick;
}

float Lifecycle::elapsedTime() const {
    return Gameplay::GameTime::TickTime(elapsedTick());
}

}  // namespace Velmor
