/*
 * Moves a dashing fighter by the length of the timeline's root motion, along the direction of its
 * dash action, and answers whether the elapsed tick lies in the fighter's invincibility window.
 */
#include "simulation/states/DashState.h"

#include "core/gameplay/PlayerActionMethods.h"
#include "simulation/fighter/Player.h"

namespace Velmor {

bool DashState::IsInvincible() const {
    const std::int32_t start = Player->DashInvincibilityStart;
    // The end is exclusive: a start of 2 and a duration of 5 cover ticks 2 to 6.
    return start <= elapsedTick() && elapsedTick() < start + Player->DashInvincibilityDuration;
}

void DashState::Enter() {
    StateWithPlayerAction::Enter();
    Player->ResetHitboxes();
}

void DashState::_Tick() {
    if (IsInTransition()) {
        Exit();
        return;
    }
    StateWithPlayerAction::_Tick();
    const btVector3 direction = PlayerActionMethods::GetDirection(PlayerAction);
    const float distance = DeltaPosition().length();
    Velmor::Player& rival = *Player->Rival;
    Player->Position += Player::PredictMovePosition(distance, rival.FloorPosition(), direction,
                                                    Player->FloorPosition(), Player->Rotation);
    Player->RotatePlayerTowardsLock(Player::RotationSpeed);
}

}  // namespace Velmor
