/*
 * Holds a trigger as a tick, a type and a move action, and lists those fields once, in
 * VisitFields, for a visitor that offers Tick, Byte and Action. Self is a template parameter so
 * that one list can serve both a const snapshot and one being filled.
 */
#pragma once

#include <cstdint>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/TriggerType.h"
#include "core/serialization/ISerializable.h"

namespace Velmor {

// One pending trigger of a fighter; 6 bytes in its binary form.
struct TriggerSnapshot : Serialization::ISerializable {
    // Four bytes for Expiration plus one each for Type and MoveAction; a field added to
    // VisitFields has to be counted here too.
    static constexpr int SizeInBytes = 6;

    std::int32_t Expiration = 0;
    TriggerType Type = TriggerType::AttackLeft;
    PlayerAction MoveAction = PlayerAction::None;

    TriggerSnapshot() = default;
    TriggerSnapshot(std::int32_t expiration, TriggerType type, PlayerAction moveAction)
        : Expiration(expiration), Type(type), MoveAction(moveAction) {}

    static constexpr const char* Label = "Trigger";
    // The enumerations travel as their low 8 bits.
    template <class Self, class Fields>
    static void VisitFields(Self& self, Fields& fields) {
        fields.Tick("Expiration", self.Expiration);
        fields.Byte("Type", self.Type);
        fields.Action("MoveAction", self.MoveAction);
    }

    void Serialize(Serialization::Serializer& serializer) const override;
    void Deserialize(Serialization::Deserializer& deserializer) override;

    bool operator==(const TriggerSnapshot&) const = default;
};

}  // namespace Velmor
