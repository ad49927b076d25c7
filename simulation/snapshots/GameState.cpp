#include "simulation/snapshots/GameState.h"

#include <vector>

#include "simulation/snapshots/SnapshotFields.h"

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
    SnapshotFields::Write(*this, serializer);
}

void GameState::Deserialize(Serialization::Deserializer& deserializer) {
    SnapshotFields::Read(*this, deserializer);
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
