/*
 * Holds one projectile's launch data, ticks and hit flag, and converts them to and from a packed
 * binary form. The form carries no field names or tags, so Serialize and Deserialize must handle
 * the same fields in the same order and widths. A change to one alone shifts every later value.
 */
#pragma once

// Temporary: replaced by the projectile record when the projectiles land.
#include <LinearMath/btVector3.h>

#include <cstdint>

#include "core/gameplay/PlayerAction.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/ExtendSerializer.h"
#include "core/serialization/ISerializable.h"
#include "core/serialization/Serializer.h"
#include "simulation/timeline/EmissionType.h"

namespace Velmor {

struct EmissionSnapshot : Serialization::ISerializable {
    std::int32_t PlayerIndex = 0;
    Velmor::EmissionType EmissionType = Velmor::EmissionType::Grenade;
    std::int32_t ActionStartTick = 0;
    std::int32_t Index = 0;
    btVector3 StartPosition{0.0f, 0.0f, 0.0f};
    std::int32_t StartTick = 0;
    std::int32_t ExplodeTick = -1;
    std::int32_t DeathTick = 0;
    Velmor::PlayerAction PlayerAction = Velmor::PlayerAction::None;
    btVector3 Speed{0.0f, 0.0f, 0.0f};
    bool AlreadyHit = false;

    void Serialize(Serialization::Serializer& s) const override {
        // Only the lowest bit travels: 0 and 1 survive, while 2 would read back as 0.
        s.WriteBits(static_cast<std::uint8_t>(PlayerIndex & 1), 1);
        s.AddByte(static_cast<std::uint8_t>(EmissionType));
        s.AddInt(ActionStartTick);
        // Keeps the low 8 bits, so an index of 256 is written as 0.
        s.AddByte(static_cast<std::uint8_t>(Index));
        Serialization::ExtendSerializer::AddVector3(s, StartPosition);
        s.AddInt(StartTick);
        s.AddInt(ExplodeTick);
        s.AddInt(DeathTick);
        s.AddByte(static_cast<std::uint8_t>(PlayerAction));
        Serialization::ExtendSerializer::AddVector3(s, Speed);
        s.AddBool(AlreadyHit);
    }
    void Deserialize(Serialization::Deserializer& d) override {
        PlayerIndex = d.ReadBits(1);
        // The cast takes whatever byte arrives, even one that names no projectile kind.
        EmissionType = static_cast<Velmor::EmissionType>(d.ReadByte());
        ActionStartTick = d.ReadInt();
        Index = d.ReadByte();
        StartPosition = Serialization::ExtendDeserializer::ReadVector3(d);
        StartTick = d.ReadInt();
        ExplodeTick = d.ReadInt();
        DeathTick = d.ReadInt();
        PlayerAction = static_cast<Velmor::PlayerAction>(d.ReadByte());
        Speed = Serialization::ExtendDeserializer::ReadVector3(d);
        AlreadyHit = d.ReadBool();
    }
    // Floats compare exactly, with no tolerance.
    bool operator==(const EmissionSnapshot&) const = default;
};

}  // namespace Velmor
