#pragma once

#include <optional>
#include <span>
#include <string>

#include "simulation/snapshots/GameState.h"

namespace Velmor {

class Game;

namespace Serialization {
class Deserializer;
}

// Checks a state that comes from outside (a server packet, a replay) before it touches a
// world: a world that restored anything it rejects could throw midway or in a later tick,
// leave NaN in the fighters, run a pool dry or overflow a tick count. Valid states pass
// unchanged, every state a battle really goes through among them.
class GameStateValidator {
public:
    // Projectiles of one kind a fighter can have alive at once (its pool).
    static constexpr std::size_t MaxEmissionsPerType = 10;
    // No battle's tick is further from 0 (an hour is 216,000 ticks). Within it, the differences
    // the fighters take between tick numbers and the hundred-odd ticks they add stay in 32 bits.
    static constexpr std::int32_t MaxTick = 1 << 29;
    // No position, speed, direction or push of a battle comes near it (the walls stand 4.2 from
    // the centre). Beyond it a float no longer places a volume finely enough for the contact
    // tests, and a few ticks' growth can reach infinity, where they depend on the collision
    // library's past.
    static constexpr float MaxReach = 1000.0f;
    // How far a rotation's squared length may be from 1; the fighters' own drift by a few ulps.
    static constexpr float UnitTolerance = 1e-3f;

    // Why the state must not be restored, or nothing when it may: what any world would refuse.
    static std::optional<std::string> Validate(const GameState& state);
    static std::optional<std::string> Validate(const PlayerSnapshot& snapshot);
    // The same, and what this world decides: the restore tick in range, and a timeline for the
    // fighter's weapon behind every action a restored state or a pending dash will play.
    static std::optional<std::string> Validate(const GameState& state, const Game& world, std::int32_t tick);

    // A record kept whole (a replay's) holds fields the wire form leaves out; of them a world
    // takes a dead fighter's throw (KnockDownDead's Direction and KnockBackFactor), which must
    // then be finite, within reach, horizontal and of unit length (or zero: no throw).
    static std::optional<std::string> ValidateKeptThrow(const GameState& state);

    // Reads one state from the cursor and validates it. On success `state` holds it; on
    // failure `state` is left as it was and the reason is returned (a read past the end
    // included).
    static std::optional<std::string> Read(Serialization::Deserializer& deserializer, GameState& state);
    static std::optional<std::string> Read(std::span<const std::uint8_t> bytes, GameState& state);
};

}  // namespace Velmor
