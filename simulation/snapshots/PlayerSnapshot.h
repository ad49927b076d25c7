#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

#include "core/math/Vector2.h"
#include "core/serialization/ISerializable.h"
#include "simulation/modifiers/ModifierSnapshot.h"
#include "simulation/projectiles/EmissionSnapshot.h"
#include "simulation/snapshots/TriggerSnapshot.h"
#include "simulation/states/StateSnapshot.h"

namespace Velmor {

// A fighter's whole simulated state at one tick, as the game server sends it and replays
// store it: its binary form is fixed to the bit. A few values the fighter writes here are left
// out of that form (see StateSnapshot); what a rollback needs beyond the record is PlayerMemory.
struct PlayerSnapshot : Serialization::ISerializable {
    // The hit-volume flags a restore needs (Left, Right, Hitbox1, Hitbox2).
    static constexpr std::size_t HitboxCount = 4;

    std::int32_t Id = 0;
    btVector3 Position{0.0f, 0.0f, 0.0f};
    btQuaternion Rotation{0.0f, 0.0f, 0.0f, 0.0f};
    float Health = 0.0f;
    float LastHitDamage = 0.0f;
    bool AlreadyHit = false;
    std::vector<EmissionSnapshot> Emissions;
    // Most recent first, as the fighter keeps them.
    std::vector<TriggerSnapshot> Triggers;
    // A list, as read from the wire; a restore needs at least four.
    std::vector<bool> ActiveHitboxes;
    std::int32_t FreezeFrameLeft = 0;
    bool Holding = false;
    Vector2 InputAxis2D;
    StateSnapshot State;
    std::vector<ModifierSnapshot> Modifiers;

    // A fighter at the start: full 100 health, identity rotation, idle.
    static PlayerSnapshot EmptySnapshot();

    static constexpr const char* Label = "Fighter";
    // The fields in the order of the binary form (see SnapshotFields). The hit-volume flags are
    // always written as four; a list longer than its 8-bit count throws SerializationError.
    template <class Self, class Fields>
    static void VisitFields(Self& self, Fields& fields) {
        fields.Int("Id", self.Id);
        fields.Vector3("Position", self.Position);
        fields.Quaternion("Rotation", self.Rotation);
        fields.Float("Health", self.Health);
        fields.Float("LastHitDamage", self.LastHitDamage);
        fields.Bool("AlreadyHit", self.AlreadyHit);
        fields.Record("State", self.State);
        fields.List("Emissions", self.Emissions);
        fields.List("Triggers", self.Triggers);
        fields.Flags("ActiveHitboxes", self.ActiveHitboxes, HitboxCount);
        fields.Int("FreezeFrameLeft", self.FreezeFrameLeft);
        fields.Bool("Holding", self.Holding);
        fields.Vector2("InputAxis2D", self.InputAxis2D);
        fields.List("Modifiers", self.Modifiers);
    }

    void Serialize(Serialization::Serializer& serializer) const override;
    // Starts from an empty record and fresh lists.
    void Deserialize(Serialization::Deserializer& deserializer) override;

    bool operator==(const PlayerSnapshot&) const = default;
};

}  // namespace Velmor
