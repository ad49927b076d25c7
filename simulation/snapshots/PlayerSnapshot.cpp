/*
 * Builds a fighter's starting record and sends both binary directions through the one field list
 * in VisitFields, so their order cannot drift apart.
 */
#include "simulation/snapshots/PlayerSnapshot.h"

#include "simulation/snapshots/SnapshotFields.h"

namespace Velmor {

PlayerSnapshot PlayerSnapshot::EmptySnapshot() {
    PlayerSnapshot snapshot;
    // The default is all zeros, which fails the validator's unit-length check.
    snapshot.Rotation = btQuaternion::getIdentity();
    snapshot.Health = 100.0f;
    snapshot.ActiveHitboxes.assign(HitboxCount, false);
    snapshot.State.PlayerAction = PlayerAction::Idle;
    return snapshot;
}

void PlayerSnapshot::Serialize(Serialization::Serializer& serializer) const {
    SnapshotFields::Write(*this, serializer);
}

void PlayerSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    SnapshotFields::Read(*this, deserializer);
}

}  // namespace Velmor
