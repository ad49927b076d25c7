#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>

#include "core/gameplay/PlayerAction.h"
#include "core/serialization/ISerializable.h"
#include "simulation/timeline/EmissionType.h"

namespace Velmor {

// The whole simulated state of one projectile; also its form in snapshots, server states and
// replays.
struct EmissionSnapshot : Serialization::ISerializable {
    // Bits of the binary form. The first field is one bit wide, so everything from the second
    // field on, and everything written after the record, is off byte alignment.
    static constexpr std::int32_t BitSize = 353;

    // Owner index: always 0 for projectiles spawned here.
    std::int32_t PlayerIndex = 0;
    Velmor::EmissionType EmissionType = Velmor::EmissionType::Grenade;
    // The originalStartTick of the state that fired it.
    std::int32_t ActionStartTick = 0;
    std::int32_t Index = 0;
    btVector3 StartPosition{0.0f, 0.0f, 0.0f};
    std::int32_t StartTick = 0;
    // -1 until it explodes or hits.
    std::int32_t ExplodeTick = -1;
    // Dead from this tick on.
    std::int32_t DeathTick = 0;
    Velmor::PlayerAction PlayerAction = Velmor::PlayerAction::None;
    // Launch velocity, units per second.
    btVector3 Speed{0.0f, 0.0f, 0.0f};
    bool AlreadyHit = false;

    static constexpr const char* Label = "Projectile";
    // The fields in the order of the binary form (see SnapshotFields): the owner index as one
    // bit, the type, action and index as their low 8 bits.
    template <class Self, class Fields>
    static void VisitFields(Self& self, Fields& fields) {
        fields.Bit("PlayerIndex", self.PlayerIndex);
        fields.Byte("EmissionType", self.EmissionType);
        fields.Tick("ActionStartTick", self.ActionStartTick);
        fields.Byte("Index", self.Index);
        fields.Vector3("StartPosition", self.StartPosition);
        fields.Tick("StartTick", self.StartTick);
        fields.Tick("ExplodeTick", self.ExplodeTick);
        fields.Tick("DeathTick", self.DeathTick);
        fields.Action("PlayerAction", self.PlayerAction);
        fields.Vector3("Speed", self.Speed);
        fields.Bool("AlreadyHit", self.AlreadyHit);
    }

    void Serialize(Serialization::Serializer& serializer) const override;
    // Takes the bytes as they come: the type and action may be outside their enumerations,
    // which whoever applies the record must check.
    void Deserialize(Serialization::Deserializer& deserializer) override;

    bool operator==(const EmissionSnapshot&) const = default;
};

}  // namespace Velmor
