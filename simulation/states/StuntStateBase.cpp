#include "simulation/states/StuntStateBase.h"

#include "core/math/ExtendVector.h"
#include "simulation/fighter/Player.h"

namespace Velmor {

void StuntStateBase::PreInitialize(std::int32_t durationIn, float pushBackFactorIn,
                                   Velmor::PlayerAction hitTakenPlayerActionIn) {
    duration = durationIn;
    pushBackFactor = pushBackFactorIn;
    hitTakenPlayerAction = hitTakenPlayerActionIn;
    totalLength = 0.0f;
}

StateSnapshot StuntStateBase::Snapshot() const {
    StateSnapshot snapshot = StateWithPlayerAction::Snapshot();
    snapshot.Duration = duration;
    snapshot.PushBackFactor = pushBackFactor;
    snapshot.HitTakenPlayerAction = hitTakenPlayerAction;
    return snapshot;
}

void StuntStateBase::SyncSnapshot(const StateSnapshot& snapshot) {
    StateWithPlayerAction::SyncSnapshot(snapshot);
    duration = snapshot.Duration;
    pushBackFactor = snapshot.PushBackFactor;
    hitTakenPlayerAction = snapshot.HitTakenPlayerAction;
}

void StuntStateBase::_Tick() {
    StateWithPlayerAction::_Tick();
    const std::int32_t elapsed = elapsedTick();
    if (elapsed > duration) {
        Exit();
        return;
    }
    if (Player->Rival == nullptr) {
        return;
    }
    // Coincident fighters have no away direction: no push rather than NaN.
    const btVector3 away = ExtendVector3::Normalized(Player->Position - Player->Rival->Position);
    if (duration < LongStunTicks) {
        // A zero-tick stun has nothing to spread its push over.
        if (duration > 0) {
            Player->Position += away * (pushBackFactor / static_cast<float>(duration));
        }
    } else if (elapsed <= LongStunTicks) {
        const float length = DeltaPosition().length();
        Player->Position += away * (pushBackFactor * length);
        totalLength += length;
    }
}

}  // namespace Velmor
