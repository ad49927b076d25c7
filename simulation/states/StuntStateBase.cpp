#include "simulation/states/StuntStateBase.h"

#include "core/math/ExtendVector.h"
#include "simulation/fighter/Player.h"

namespace Velmor {

namespace {

// A true division of each component: btVector3's own division multiplies by the reciprocal, which
// rounds differently.
btVector3 DividedBy(const btVector3& vector, float divisor) {
    return {vector.x() / divisor, vector.y() / divisor, vector.z() / divisor};
}

}  // namespace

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
    // Left to right, direction first: another grouping rounds differently in single precision, and a
    // peer must push to the same bits.
    if (duration < LongStunTicks) {
        // A zero-tick stun has nothing to spread its push over.
        if (duration > 0) {
            Player->Position += DividedBy(away * pushBackFactor, static_cast<float>(duration));
        }
    } else if (elapsed <= LongStunTicks) {
        const float length = DeltaPosition().length();
        Player->Position += away * pushBackFactor * length;
        totalLength += length;
    }
}

}  // namespace Velmor
