#include "simulation/snapshots/GameState.h"

#include <vector>

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"

namespace Velmor {

namespace {

// More than a fighter's binary form can take: its fixed fields, then every list at the size
// of its largest record.
std::size_t MaxBytes(const PlayerSnapshot& snapshot) {
    constexpr std::size_t Fixed = 128;
    constexpr std::size_t Projectile = 45;
    constexpr std::size_t Trigger = 6;
    constexpr std::size_t Modifier = 13;
    return Fixed + Projectile * snapshot.Emissions.size() + Trigger * snapshot.Triggers.size() +
           Modifier * snapshot.Modifiers.size();
}

}  // namespace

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

GameState GameState::AsSent() const {
    std::vector<std::uint8_t> bytes(MaxBytes(Player1) + MaxBytes(Player2));
    Serialization::Serializer writer(bytes);
    Serialize(writer);
    Serialization::Deserializer reader(std::span<const std::uint8_t>(bytes).first(writer.Size()));
    GameState sent;
    sent.Deserialize(reader);
    return sent;
}

}  // namespace Velmor
