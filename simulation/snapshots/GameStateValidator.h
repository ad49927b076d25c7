#pragma once

#include <optional>
#include <span>
#include <string>

#include "simulation/snapshots/GameState.h"

namespace Velmor {

namespace Serialization {
class Deserializer;
}

// Checks a state that comes from outside (a server packet, a replay) before it touches a
// world: a restore of anything it rejects could throw midway, leave NaN in the fighters or
// run a pool dry. Valid states pass unchanged.
class GameStateValidator {
public:
    // Projectiles of one kind a fighter can have alive at once (its pool).
    static constexpr std::size_t MaxEmissionsPerType = 10;

    // Why the state must not be restored, or nothing when it may.
    static std::optional<std::string> Validate(const GameState& state);
    static std::optional<std::string> Validate(const PlayerSnapshot& snapshot);

    // Reads one state from the cursor and validates it. On success `state` holds it; on
    // failure `state` is left as it was and the reason is returned (a read past the end
    // included).
    static std::optional<std::string> Read(Serialization::Deserializer& deserializer, GameState& state);
    static std::optional<std::string> Read(std::span<const std::uint8_t> bytes, GameState& state);
};

}  // namespace Velmor
