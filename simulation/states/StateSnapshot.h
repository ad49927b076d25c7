#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerStateName.h"

namespace Velmor {

namespace Serialization {
class Serializer;
class Deserializer;
}  // namespace Serialization

// A fighter state's part of the fighter's snapshot. Each state class writes the fields it
// owns; the rest stay zero, false or the zero vector.
struct StateSnapshot {
    PlayerStateName Name = PlayerStateName::Idle;
    std::int32_t StartTick = 0;
    std::int32_t OriginalStartTick = 0;
    bool Finished = false;
    Velmor::PlayerAction PlayerAction = Velmor::PlayerAction::None;
    std::int32_t Duration = 0;
    float PushBackFactor = 0.0f;
    Velmor::PlayerAction HitTakenPlayerAction = Velmor::PlayerAction::None;
    btVector3 Direction{0.0f, 0.0f, 0.0f};
    float KnockBackFactor = 0.0f;
    btVector3 MoveDirection{0.0f, 0.0f, 0.0f};
    bool Succeeded = false;
    bool RotatePlayerTowardsLock = false;
    btVector3 RivalPositionOnStart{0.0f, 0.0f, 0.0f};

    // The stun states, the only ones that carry Duration, PushBackFactor and HitTakenPlayerAction
    // on the wire.
    bool IsStuntStateBase() const {
        return Name == PlayerStateName::BlockStun || Name == PlayerStateName::HitStun;
    }
    bool IsStateWithPlayerAction() const { return true; }

    static constexpr const char* Label = "State";
    // The binary form: five common fields, then the tail of the record's Name. The tail of
    // every other name is empty, so its other fields read back as zero.
    template <class Self, class Fields>
    static void VisitFields(Self& self, Fields& fields) {
        fields.Byte("Name", self.Name);
        fields.Tick("StartTick", self.StartTick);
        fields.Tick("OriginalStartTick", self.OriginalStartTick);
        fields.Bool("Finished", self.Finished);
        fields.Action("PlayerAction", self.PlayerAction);
        const bool stun = self.IsStuntStateBase();
        fields.Int("Duration", self.Duration, stun);
        fields.Reach("PushBackFactor", self.PushBackFactor, stun);
        fields.Action("HitTakenPlayerAction", self.HitTakenPlayerAction, stun);
        const bool knockDown = self.Name == PlayerStateName::KnockDown;
        fields.Vector3("Direction", self.Direction, knockDown);
        fields.Reach("KnockBackFactor", self.KnockBackFactor, knockDown);
        fields.Vector3("MoveDirection", self.MoveDirection, self.Name == PlayerStateName::Walk);
        const bool attack = self.Name == PlayerStateName::Attack;
        fields.Bool("RotatePlayerTowardsLock", self.RotatePlayerTowardsLock, attack);
        fields.Vector3("RivalPositionOnStart", self.RivalPositionOnStart, attack);
        fields.Bool("Succeeded", self.Succeeded, self.Name == PlayerStateName::GrabStart);
    }

    void Serialize(Serialization::Serializer& serializer) const;
    void Deserialize(Serialization::Deserializer& deserializer);

    bool operator==(const StateSnapshot&) const = default;
};

}  // namespace Velmor
