/*
 * Passes both snapshot records to SnapshotFields for writing and reading; no field is named here,
 * because each record lists its fields once, in VisitFields, for both directions.
 */
#include "simulation/modifiers/ModifierSnapshot.h"

#include "simulation/snapshots/SnapshotFields.h"

namespace Velmor {

void BleedingSnapshot::Serialize(Serialization::Serializer& serializer) const {
    SnapshotFields::Write(*this, serializer);
}

void BleedingSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    SnapshotFields::Read(*this, deserializer);
}

void ModifierSnapshot::Serialize(Serialization::Serializer& serializer) const {
    SnapshotFields::Write(*this, serializer);
}

void ModifierSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    SnapshotFields::Read(*this, deserializer);
}

}  // namespace Velmor
