#pragma once

#include <cstdint>

#include "core/serialization/ISerializable.h"

namespace Velmor {

// The bleeding modifier's own numbers. A fighter snapshot keeps them in memory only; the
// form below exists but no fighter snapshot writes it.
struct BleedingSnapshot : Serialization::ISerializable {
    float EnergyPerSecond = 0.0f;
    std::int32_t Duration = 0;

    void Serialize(Serialization::Serializer& serializer) const override;
    void Deserialize(Serialization::Deserializer& deserializer) override;

    bool operator==(const BleedingSnapshot&) const = default;
};

}  // namespace Velmor
