/*
 * Saves and loads a trigger by handing the whole snapshot to SnapshotFields in both directions, so
 * no field is named here.
 */
#include "simulation/snapshots/TriggerSnapshot.h"

#include "simulation/snapshots/SnapshotFields.h"

namespace Velmor {

void TriggerSnapshot::Serialize(Serialization::Serializer& serializer) const {
    SnapshotFields::Write(*this, serializer);
}

void TriggerSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    SnapshotFields::Read(*this, deserializer);
}

}  // namespace Velmor
