#include "simulation/states/KnockDownState.h"

#include "core/math/ExtendQuaternion.h"
#include "core/math/ExtendVector.h"
#include "simulation/fighter/Player.h"

namespace Velmor {

StateSnapshot KnockDownState::Snapshot() const {
    StateSnapshot snapshot = StateWithPlayerAction::Snapshot();
    snapshot.Direction = direction;
    snapshot.KnockBackFactor = knockBackFactor;
    return snapshot;
}

void KnockDownState::SyncSnapshot(const StateSnapshot& snapshot) {
    StateWithPlayerAction::SyncSnapshot(snapshot);
    direction = snapshot.Direction;
    knockBackFactor = snapshot.KnockBackFactor;
}

btVector3 KnockDownState::AwayFromRival() const {
    if (Player->Rival == nullptr) {
        return ExtendVector3::Zero();
    }
    btVector3 away = Player->Position - Player->Rival->Position;
    away.setY(0.0f);
    return ExtendVector3::Normalized(away);
}

void KnockDownState::Enter() {
    StateWithPlayerAction::Enter();
    direction = AwayFromRival();
    // On top of each other there is no way to be thrown: no slide and the facing stays.
    if (!direction.isZero()) {
        Player->Rotation = ExtendQuaternion::LookRotation(-direction);
    }
}

void KnockDownState::RebuildThrow(float factor) {
    direction = AwayFromRival();
    knockBackFactor = factor;
}

void KnockDownState::_Tick() {
    if (IsInTransition()) {
        Exit();
        return;
    }
    StateWithPlayerAction::_Tick();
    // Left to right, direction first, so that a peer slides to the same bits.
    Player->Position += direction * DeltaPosition().length() * knockBackFactor;
    Player->RotatePlayerTowardsLock(Player::RotationSpeed);
}

}  // namespace Velmor
