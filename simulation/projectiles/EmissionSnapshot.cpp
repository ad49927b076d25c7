/*
 * Passes the whole record to SnapshotFields for writing and reading, so the binary layout is not
 * repeated here.
 */
#include "simulation/projectiles/EmissionSnapshot.h"

#include "simulation/snapshots/SnapshotFields.h"

namespace Velmor {

void EmissionSnapshot::Serialize(Serialization::Serializer& serializer) const {
    SnapshotFields::Write(*this, serializer);
}

void EmissionSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    SnapshotFields::Read(*this, deserializer);
}

}  // namespace Velmor
