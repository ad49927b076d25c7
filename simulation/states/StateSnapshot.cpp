/*
 * Passes the record to SnapshotFields for writing and reading; VisitFields puts Name first because
 * the later tails depend on it.
 */
#include "simulation/states/StateSnapshot.h"

#include "simulation/snapshots/SnapshotFields.h"

namespace Velmor {

void StateSnapshot::Serialize(Serialization::Serializer& serializer) const {
    SnapshotFields::Write(*this, serializer);
}

void StateSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    SnapshotFields::Read(*this, deserializer);
}

}  // namespace Velmor
