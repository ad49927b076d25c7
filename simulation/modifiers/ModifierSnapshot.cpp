#include "simulation/modifiers/ModifierSnapshot.h"

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor {

void BleedingSnapshot::Serialize(Serialization::Serializer& serializer) const {
    serializer.AddFloat(EnergyPerSecond);
    serializer.AddInt(Duration);
}

void BleedingSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    EnergyPerSecond = deserializer.ReadFloat();
    Duration = deserializer.ReadInt();
}

// Unlike the other enumerations, the name travels as an int32.
void ModifierSnapshot::Serialize(Serialization::Serializer& serializer) const {
    serializer.AddInt(static_cast<std::int32_t>(Name));
    serializer.AddInt(StartTick);
    serializer.AddInt(OriginalStartTick);
    serializer.AddBool(Finished);
}

void ModifierSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    *this = ModifierSnapshot{};
    Name = static_cast<PlayerModifierName>(deserializer.ReadInt());
    StartTick = deserializer.ReadInt();
    OriginalStartTick = deserializer.ReadInt();
    Finished = deserializer.ReadBool();
}

}  // namespace Velmor
