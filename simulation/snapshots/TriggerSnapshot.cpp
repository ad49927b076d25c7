#include "simulation/snapshots/TriggerSnapshot.h"

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor {

// Enumeration values travel as their low 8 bits.
void TriggerSnapshot::Serialize(Serialization::Serializer& serializer) const {
    serializer.AddInt(Expiration);
    serializer.AddByte(static_cast<std::uint8_t>(Type));
    serializer.AddByte(static_cast<std::uint8_t>(MoveAction));
}

void TriggerSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    Expiration = deserializer.ReadInt();
    Type = static_cast<TriggerType>(deserializer.ReadByte());
    MoveAction = static_cast<PlayerAction>(deserializer.ReadByte());
}

}  // namespace Velmor
