#include "simulation/snapshots/GameStateValidator.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/EnumNames.h"
#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerModifierName.h"
#include "core/gameplay/PlayerStateName.h"
#include "core/gameplay/TriggerType.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "simulation/timeline/EmissionType.h"

namespace Velmor {

namespace {

template <typename E>
std::int64_t Number(E value) {
    return static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value));
}

bool Finite(float value) {
    return std::isfinite(value);
}

bool Finite(const btVector3& v) {
    return Finite(v.x()) && Finite(v.y()) && Finite(v.z());
}

bool Finite(const btQuaternion& q) {
    return Finite(q.x()) && Finite(q.y()) && Finite(q.z()) && Finite(q.w());
}

bool Finite(Vector2 v) {
    return Finite(v.x) && Finite(v.y);
}

std::optional<std::string> CheckAction(PlayerAction action, const char* field) {
    if (!IsDefined<PlayerAction>(Number(action))) {
        return std::string(field) + " is not an action: " + std::to_string(Number(action));
    }
    return std::nullopt;
}

std::optional<std::string> CheckState(const StateSnapshot& state) {
    const std::int64_t name = Number(state.Name);
    if (!IsDefined<PlayerStateName>(name) || state.Name == PlayerStateName::OutOfStamina) {
        const std::string_view known = EnumName(state.Name);
        return "Unknown state: " + (known.empty() ? std::to_string(name) : std::string(known));
    }
    if (auto fault = CheckAction(state.PlayerAction, "State action")) {
        return fault;
    }
    if (auto fault = CheckAction(state.HitTakenPlayerAction, "State hit-taken action")) {
        return fault;
    }
    if (!Finite(state.PushBackFactor) || !Finite(state.Direction) || !Finite(state.KnockBackFactor) ||
        !Finite(state.MoveDirection) || !Finite(state.RivalPositionOnStart)) {
        return std::string("State holds a number that is not finite");
    }
    return std::nullopt;
}

std::optional<std::string> CheckEmission(const EmissionSnapshot& emission, std::size_t (&perType)[2]) {
    const std::int64_t type = Number(emission.EmissionType);
    if (emission.EmissionType != EmissionType::Grenade && emission.EmissionType != EmissionType::Rocket) {
        return "Unknown projectile: " + std::to_string(type);
    }
    if (++perType[type] > GameStateValidator::MaxEmissionsPerType) {
        return "Too many projectiles of kind " + std::string(EnumName(emission.EmissionType));
    }
    if (auto fault = CheckAction(emission.PlayerAction, "Projectile action")) {
        return fault;
    }
    if (!Finite(emission.StartPosition) || !Finite(emission.Speed)) {
        return std::string("Projectile holds a number that is not finite");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> GameStateValidator::Validate(const PlayerSnapshot& snapshot) {
    if (!Finite(snapshot.Position) || !Finite(snapshot.Rotation) || !Finite(snapshot.Health) ||
        !Finite(snapshot.LastHitDamage) || !Finite(snapshot.InputAxis2D)) {
        return std::string("Fighter holds a number that is not finite");
    }
    if (snapshot.Rotation.length2() == 0.0f) {
        return std::string("Fighter rotation has no direction");
    }
    if (snapshot.ActiveHitboxes.size() < PlayerSnapshot::HitboxCount) {
        return "Hit-volume flags: " + std::to_string(snapshot.ActiveHitboxes.size()) + " of 4";
    }
    if (auto fault = CheckState(snapshot.State)) {
        return fault;
    }
    std::size_t perType[2] = {0, 0};
    for (const EmissionSnapshot& emission : snapshot.Emissions) {
        if (auto fault = CheckEmission(emission, perType)) {
            return fault;
        }
    }
    for (const TriggerSnapshot& trigger : snapshot.Triggers) {
        if (!IsDefined<TriggerType>(Number(trigger.Type))) {
            return "Unknown trigger: " + std::to_string(Number(trigger.Type));
        }
        if (auto fault = CheckAction(trigger.MoveAction, "Trigger action")) {
            return fault;
        }
    }
    bool bleeding = false;
    for (const ModifierSnapshot& modifier : snapshot.Modifiers) {
        if (modifier.Name != PlayerModifierName::Bleeding) {
            return "Unknown modifier: " + std::to_string(Number(modifier.Name));
        }
        // A fighter has one bleeding modifier; a second record would step it twice a tick.
        if (bleeding) {
            return std::string("Modifier twice: Bleeding");
        }
        bleeding = true;
    }
    return std::nullopt;
}

std::optional<std::string> GameStateValidator::Validate(const GameState& state) {
    if (auto fault = Validate(state.Player1)) {
        return "Player1: " + *fault;
    }
    if (auto fault = Validate(state.Player2)) {
        return "Player2: " + *fault;
    }
    return std::nullopt;
}

std::optional<std::string> GameStateValidator::Read(Serialization::Deserializer& deserializer,
                                                    GameState& state) {
    GameState read;
    try {
        read.Deserialize(deserializer);
    } catch (const Serialization::SerializationError& error) {
        return std::string("Truncated state: ") + error.what();
    }
    if (auto fault = Validate(read)) {
        return fault;
    }
    state = std::move(read);
    return std::nullopt;
}

std::optional<std::string> GameStateValidator::Read(std::span<const std::uint8_t> bytes, GameState& state) {
    Serialization::Deserializer deserializer(bytes);
    return Read(deserializer, state);
}

}  // namespace Velmor
