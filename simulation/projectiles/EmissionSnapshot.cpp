#include "simulation/projectiles/EmissionSnapshot.h"

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor {

namespace {

void WriteVector(Serialization::Serializer& serializer, const btVector3& v) {
    serializer.AddFloat(v.x());
    serializer.AddFloat(v.y());
    serializer.AddFloat(v.z());
}

btVector3 ReadVector(Serialization::Deserializer& deserializer) {
    const float x = deserializer.ReadFloat();
    const float y = deserializer.ReadFloat();
    const float z = deserializer.ReadFloat();
    return {x, y, z};
}

std::uint8_t LowByte(std::int32_t value) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu);
}

}  // namespace

void EmissionSnapshot::Serialize(Serialization::Serializer& serializer) const {
    serializer.WriteBits(static_cast<std::uint8_t>(PlayerIndex & 1), 1);
    serializer.AddByte(LowByte(static_cast<std::int32_t>(EmissionType)));
    serializer.AddInt(ActionStartTick);
    serializer.AddByte(LowByte(Index));
    WriteVector(serializer, StartPosition);
    serializer.AddInt(StartTick);
    serializer.AddInt(ExplodeTick);
    serializer.AddInt(DeathTick);
    serializer.AddByte(LowByte(static_cast<std::int32_t>(PlayerAction)));
    WriteVector(serializer, Speed);
    serializer.AddBool(AlreadyHit);
}

void EmissionSnapshot::Deserialize(Serialization::Deserializer& deserializer) {
    PlayerIndex = deserializer.ReadBits(1);
    EmissionType = static_cast<Velmor::EmissionType>(deserializer.ReadByte());
    ActionStartTick = deserializer.ReadInt();
    Index = deserializer.ReadByte();
    StartPosition = ReadVector(deserializer);
    StartTick = deserializer.ReadInt();
    ExplodeTick = deserializer.ReadInt();
    DeathTick = deserializer.ReadInt();
    PlayerAction = static_cast<Velmor::PlayerAction>(deserializer.ReadByte());
    Speed = ReadVector(deserializer);
    AlreadyHit = deserializer.ReadBool();
}

bool EmissionSnapshot::operator==(const EmissionSnapshot& o) const {
    return PlayerIndex == o.PlayerIndex && EmissionType == o.EmissionType &&
           ActionStartTick == o.ActionStartTick && Index == o.Index && StartPosition == o.StartPosition &&
           StartTick == o.StartTick && ExplodeTick == o.ExplodeTick && DeathTick == o.DeathTick &&
           PlayerAction == o.PlayerAction && Speed == o.Speed && AlreadyHit == o.AlreadyHit;
}

}  // namespace Velmor
