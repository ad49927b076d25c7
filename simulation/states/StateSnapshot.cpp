#include "simulation/states/StateSnapshot.h"

#include "core/serialization/Deserializer.h"
#include "core/serialization/ExtendSerializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor {

using Serialization::ExtendDeserializer;
using Serialization::ExtendSerializer;

void StateSnapshot::Serialize(Serialization::Serializer& serializer) const {
    serializer.AddByte(static_cast<std::uint8_t>(Name));
    serializer.AddInt(StartTick);
    serializer.AddInt(OriginalStartTick);
    serializer.AddBool(Finished);
    serializer.AddByte(static_cast<std::uint8_t>(PlayerAction));
    if (IsStuntStateBase()) {
        serializer.AddInt(Duration);
        serializer.AddFloat(PushBackFactor);
        serializer.AddByte(static_cast<std::uint8_t>(HitTakenPlayerAction));
    }
    switch (Name) {
        case PlayerStateName::KnockDown:
            ExtendSerializer::AddVector3(serializer, Direction);
            serializer.AddFloat(KnockBackFactor);
            break;
        case PlayerStateName::Walk:
            ExtendSerializer::AddVector3(serializer, MoveDirection);
            break;
        case PlayerStateName::Attack:
            serializer.AddBool(RotatePlayerTowardsLock);
            ExtendSerializer::AddVector3(serializer, RivalPositionOnStart);
            break;
        case PlayerStateName::GrabStart:
            serializer.AddBool(Succeeded);
            break;
        default:
            break;
    }
}

void StateSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    *this = StateSnapshot{};
    Name = static_cast<PlayerStateName>(deserializer.ReadByte());
    StartTick = deserializer.ReadInt();
    OriginalStartTick = deserializer.ReadInt();
    Finished = deserializer.ReadBool();
    PlayerAction = static_cast<Velmor::PlayerAction>(deserializer.ReadByte());
    if (IsStuntStateBase()) {
        Duration = deserializer.ReadInt();
        PushBackFactor = deserializer.ReadFloat();
        HitTakenPlayerAction = static_cast<Velmor::PlayerAction>(deserializer.ReadByte());
    }
    switch (Name) {
        case PlayerStateName::KnockDown:
            Direction = ExtendDeserializer::ReadVector3(deserializer);
            KnockBackFactor = deserializer.ReadFloat();
            break;
        case PlayerStateName::Walk:
            MoveDirection = ExtendDeserializer::ReadVector3(deserializer);
            break;
        case PlayerStateName::Attack:
            RotatePlayerTowardsLock = deserializer.ReadBool();
            RivalPositionOnStart = ExtendDeserializer::ReadVector3(deserializer);
            break;
        case PlayerStateName::GrabStart:
            Succeeded = deserializer.ReadBool();
            break;
        default:
            break;
    }
}

}  // namespace Velmor
