#pragma once

#include <cstdint>

#include "core/gameplay/PlayerModifierName.h"

namespace Velmor {

namespace Serialization {
class Serializer;
class Deserializer;
}  // namespace Serialization

// The bleeding modifier's own numbers.
struct BleedingSnapshot {
    float EnergyPerSecond = 0.0f;
    std::int32_t Duration = 0;

    static constexpr const char* Label = "Bleeding";
    template <class Self, class Fields>
    static void VisitFields(Self& self, Fields& fields) {
        fields.Float("EnergyPerSecond", self.EnergyPerSecond);
        fields.Int("Duration", self.Duration);
    }

    // A form of its own (EnergyPerSecond, Duration) that no fighter snapshot writes.
    void Serialize(Serialization::Serializer& serializer) const;
    void Deserialize(Serialization::Deserializer& deserializer);

    bool operator==(const BleedingSnapshot&) const = default;
};

// One running modifier of a fighter's snapshot. Its binary form (13 bytes) holds the name, both
// start ticks and the finished flag; the bleeding numbers survive only in memory.
struct ModifierSnapshot {
    static constexpr int SizeInBytes = 13;

    PlayerModifierName Name = PlayerModifierName::Bleeding;
    std::int32_t StartTick = 0;
    std::int32_t OriginalStartTick = 0;
    bool Finished = false;
    Velmor::BleedingSnapshot BleedingSnapshot;

    static constexpr const char* Label = "Modifier";
    // Unlike the other enumerations, the name travels as an int32; the bleeding numbers are not
    // on the wire.
    template <class Self, class Fields>
    static void VisitFields(Self& self, Fields& fields) {
        fields.IntEnum("Name", self.Name);
        fields.Tick("StartTick", self.StartTick);
        fields.Tick("OriginalStartTick", self.OriginalStartTick);
        fields.Bool("Finished", self.Finished);
        fields.Record("BleedingSnapshot", self.BleedingSnapshot, false);
    }

    void Serialize(Serialization::Serializer& serializer) const;
    void Deserialize(Serialization::Deserializer& deserializer);

    bool operator==(const ModifierSnapshot&) const = default;
};

}  // namespace Velmor
