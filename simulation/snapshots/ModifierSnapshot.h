#pragma once

#include <cstdint>

#include "core/serialization/ISerializable.h"
#include "simulation/snapshots/BleedingSnapshot.h"
#include "simulation/snapshots/PlayerModifierName.h"

namespace Velmor {

// One running modifier of a fighter. Its binary form (13 bytes) holds the name, both start
// ticks and the finished flag; the bleeding numbers survive only in memory.
struct ModifierSnapshot : Serialization::ISerializable {
    static constexpr int SizeInBytes = 13;

    PlayerModifierName Name = PlayerModifierName::Bleeding;
    std::int32_t StartTick = 0;
    std::int32_t OriginalStartTick = 0;
    bool Finished = false;
    Velmor::BleedingSnapshot BleedingSnapshot;

    void Serialize(Serialization::Serializer& serializer) const override;
    void Deserialize(Serialization::Deserializer& deserializer) override;

    bool operator==(const ModifierSnapshot&) const = default;
};

}  // namespace Velmor
