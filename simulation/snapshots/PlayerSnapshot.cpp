#include "simulation/snapshots/PlayerSnapshot.h"

#include <string>

#include "core/serialization/Deserializer.h"
#include "core/serialization/ExtendSerializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"

namespace Velmor {

using Serialization::ExtendDeserializer;
using Serialization::ExtendSerializer;

namespace {

void AddCount(Serialization::Serializer& serializer, std::size_t count, const char* list) {
    if (count > 255) {
        throw Serialization::SerializationError(std::string("Too many ") + list +
                                                " for a snapshot: " + std::to_string(count));
    }
    serializer.AddByte(static_cast<std::uint8_t>(count));
}

}  // namespace

PlayerSnapshot PlayerSnapshot::EmptySnapshot() {
    PlayerSnapshot snapshot;
    snapshot.Rotation = btQuaternion::getIdentity();
    snapshot.Health = 100.0f;
    snapshot.ActiveHitboxes.assign(HitboxCount, false);
    snapshot.State.PlayerAction = PlayerAction::Idle;
    return snapshot;
}

void PlayerSnapshot::Serialize(Serialization::Serializer& serializer) const {
    serializer.AddInt(Id);
    ExtendSerializer::AddVector3(serializer, Position);
    ExtendSerializer::AddQuaternion(serializer, Rotation);
    serializer.AddFloat(Health);
    serializer.AddFloat(LastHitDamage);
    serializer.AddBool(AlreadyHit);
    State.Serialize(serializer);
    AddCount(serializer, Emissions.size(), "projectiles");
    for (const EmissionSnapshot& emission : Emissions) {
        emission.Serialize(serializer);
    }
    AddCount(serializer, Triggers.size(), "triggers");
    for (const TriggerSnapshot& trigger : Triggers) {
        trigger.Serialize(serializer);
    }
    // Always four flags, whatever the list holds.
    serializer.AddByte(static_cast<std::uint8_t>(HitboxCount));
    for (std::size_t i = 0; i < HitboxCount; ++i) {
        serializer.AddBool(i < ActiveHitboxes.size() && ActiveHitboxes[i]);
    }
    serializer.AddInt(FreezeFrameLeft);
    serializer.AddBool(Holding);
    ExtendSerializer::AddVector2(serializer, InputAxis2D);
    AddCount(serializer, Modifiers.size(), "modifiers");
    for (const ModifierSnapshot& modifier : Modifiers) {
        modifier.Serialize(serializer);
    }
}

void PlayerSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    *this = PlayerSnapshot{};
    Id = deserializer.ReadInt();
    Position = ExtendDeserializer::ReadVector3(deserializer);
    Rotation = ExtendDeserializer::ReadQuaternion(deserializer);
    Health = deserializer.ReadFloat();
    LastHitDamage = deserializer.ReadFloat();
    AlreadyHit = deserializer.ReadBool();
    State.Deserialize(deserializer);
    // A count is at most 255, so no list grows large before the data runs out.
    const std::uint8_t emissionCount = deserializer.ReadByte();
    Emissions.resize(emissionCount);
    for (EmissionSnapshot& emission : Emissions) {
        emission.Deserialize(deserializer);
    }
    const std::uint8_t triggerCount = deserializer.ReadByte();
    Triggers.resize(triggerCount);
    for (TriggerSnapshot& trigger : Triggers) {
        trigger.Deserialize(deserializer);
    }
    const std::uint8_t hitboxCount = deserializer.ReadByte();
    ActiveHitboxes.resize(hitboxCount);
    for (std::size_t i = 0; i < hitboxCount; ++i) {
        ActiveHitboxes[i] = deserializer.ReadBool();
    }
    FreezeFrameLeft = deserializer.ReadInt();
    Holding = deserializer.ReadBool();
    InputAxis2D = ExtendDeserializer::ReadVector2(deserializer);
    const std::uint8_t modifierCount = deserializer.ReadByte();
    Modifiers.resize(modifierCount);
    for (ModifierSnapshot& modifier : Modifiers) {
        modifier.Deserialize(deserializer);
    }
}

}  // namespace Velmor
