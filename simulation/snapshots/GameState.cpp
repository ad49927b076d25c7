#include "simulation/snapshots/GameState.h"

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor {

void GameState::Serialize(Serialization::Serializer& serializer) const {
    serializer.AddInt(Tick);
    serializer.AddBool(Ended);
    Player1.Serialize(serializer);
    Player2.Serialize(serializer);
}

void GameState::Deserialize(Serialization::Deserializer& deserializer) {
    Tick = deserializer.ReadInt();
    Ended = deserializer.ReadBool();
    Player1.Deserialize(deserializer);
    Player2.Deserialize(deserializer);
}

}  // namespace Velmor
