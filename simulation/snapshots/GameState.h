#pragma once

#include <cstdint>

#include "core/serialization/ISerializable.h"
#include "simulation/snapshots/PlayerSnapshot.h"

namespace Velmor {

// The whole world at one tick: what the game server sends and replays store.
struct GameState : Serialization::ISerializable {
    std::int32_t Tick = 0;
    bool Ended = false;
    PlayerSnapshot Player1;
    PlayerSnapshot Player2;

    static constexpr const char* Label = "World";
    template <class Self, class Fields>
    static void VisitFields(Self& self, Fields& fields) {
        fields.Int("Tick", self.Tick);
        fields.Bool("Ended", self.Ended);
        fields.Record("Player1", self.Player1);
        fields.Record("Player2", self.Player2);
    }

    void Serialize(Serialization::Serializer& serializer) const override;
    void Deserialize(Serialization::Deserializer& deserializer) override;

    // The record as a peer holds it: written to its binary form and read back, so every value
    // the form leaves out reads as zero. Throws SerializationError for a list too long for its
    // 8-bit count.
    GameState AsSent() const;

    bool operator==(const GameState&) const = default;
};

}  // namespace Velmor
