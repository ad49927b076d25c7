#include "simulation/snapshots/GameStateValidator.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/EnumNames.h"
#include "core/gameplay/Hitbox.h"
#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerModifierName.h"
#include "core/gameplay/PlayerStateName.h"
#include "core/gameplay/PlayerWeapon.h"
#include "core/gameplay/TriggerType.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/Player.h"
#include "simulation/snapshots/SnapshotFields.h"
#include "simulation/timeline/EmissionType.h"
#include "simulation/world/Game.h"

namespace Velmor {

namespace {

template <typename E>
std::int64_t Number(E value) {
    return static_cast<std::int64_t>(static_cast<std::underlying_type_t<E>>(value));
}

template <typename E>
std::string Named(E value) {
    const std::string_view known = EnumName(value);
    return known.empty() ? std::to_string(Number(value)) : std::string(known);
}

bool IsHitReaction(PlayerAction action) {
    return action == PlayerAction::HitFrontLeft || action == PlayerAction::HitFrontRight ||
           action == PlayerAction::HitFrontHeavyLeft || action == PlayerAction::HitFrontHeavyRight;
}

// What the checks by kind leave: which values of the enumerations a fighter can play.
std::optional<std::string> CheckState(const StateSnapshot& state) {
    const std::int64_t name = Number(state.Name);
    if (!IsDefined<PlayerStateName>(name) || state.Name == PlayerStateName::OutOfStamina) {
        return "Unknown state: " + Named(state.Name);
    }
    // A hit stun plays one of the reactions its start picks; its held clip is built from them.
    if (state.Name == PlayerStateName::HitStun && !IsHitReaction(state.PlayerAction)) {
        return "HitStun plays no hit reaction: " + Named(state.PlayerAction);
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
    return std::nullopt;
}

}  // namespace

std::optional<std::string> GameStateValidator::ValidateKeptThrow(const GameState& state) {
    for (const PlayerSnapshot* player : {&state.Player1, &state.Player2}) {
        const StateSnapshot& dead = player->State;
        if (dead.Name != PlayerStateName::KnockDownDead || dead.Direction.isZero()) {
            continue;
        }
        const btVector3& way = dead.Direction;
        const bool finite = std::isfinite(way.x()) && std::isfinite(way.y()) && std::isfinite(way.z()) &&
                            std::isfinite(dead.KnockBackFactor);
        if (!finite || !(std::fabs(dead.KnockBackFactor) <= MaxReach)) {
            return "Dead fighter's throw holds a number out of reach";
        }
        // The fighter slides along it on the floor, by its length each tick.
        if (way.y() != 0.0f || !(std::fabs(way.length2() - 1.0f) <= UnitTolerance)) {
            return "Dead fighter's throw is not horizontal and of unit length";
        }
    }
    return std::nullopt;
}

std::optional<std::string> GameStateValidator::Validate(const PlayerSnapshot& snapshot) {
    // Every field by its kind first: numbers finite, places and pushes in reach, ticks in range,
    // actions that exist.
    SnapshotFields::Check byKind(PlayerSnapshot::Label, MaxReach, MaxTick);
    PlayerSnapshot::VisitFields(snapshot, byKind);
    if (byKind.Fault) {
        return byKind.Fault;
    }
    // The fighter turns by it: anything but a rotation scales every placement it turns.
    if (!(std::fabs(snapshot.Rotation.length2() - 1.0f) <= UnitTolerance)) {
        return "Fighter rotation is not of unit length: " + std::to_string(snapshot.Rotation.length());
    }
    if (snapshot.ActiveHitboxes.size() < PlayerSnapshot::HitboxCount) {
        return "Hit-volume flags: " + std::to_string(snapshot.ActiveHitboxes.size()) + " of 4";
    }
    if (auto fault = CheckState(snapshot.State)) {
        return fault;
    }
    // Only an attack's timeline switches hit volumes on (every other state's start switches them
    // off), and a live volume asks the running attack for its action.
    const bool attacking =
        snapshot.State.Name == PlayerStateName::Attack || snapshot.State.Name == PlayerStateName::Grab;
    for (std::size_t i = 0; i < PlayerSnapshot::HitboxCount; ++i) {
        if (snapshot.ActiveHitboxes[i] && !attacking) {
            return "Hit-volume flag " + Named(static_cast<Hitbox>(i)) + " on outside an attack (" +
                   Named(snapshot.State.Name) + ")";
        }
    }
    // Frozen ticks count down to 0: a negative count would never reach it.
    if (snapshot.FreezeFrameLeft < 0 || snapshot.FreezeFrameLeft > MaxTick) {
        return "Freeze frames out of range: " + std::to_string(snapshot.FreezeFrameLeft);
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

namespace {

// What the fighter's content must hold for the restored record to play: a timeline for the
// fighter's weapon behind the state's action and every pending dash.
std::optional<std::string> CheckPlayable(const PlayerSnapshot& snapshot, const Player& fighter) {
    const GameDataHolder& content = fighter.GameDataHolder();
    const auto missing = [&](PlayerAction action, const std::string& what) -> std::optional<std::string> {
        if (content.FindActionData(fighter.Weapon, action) != nullptr) {
            return std::nullopt;
        }
        return what + " plays " + Named(action) + ", which has no timeline for " + Named(fighter.Weapon);
    };
    const StateSnapshot& state = snapshot.State;
    // A restored idle state plays the idle action whatever its record names.
    const PlayerAction played = state.Name == PlayerStateName::Idle ? PlayerAction::Idle : state.PlayerAction;
    if (auto fault = missing(played, "State " + Named(state.Name))) {
        return fault;
    }
    // A hit stun moves by the generic stun's root motion.
    if (state.Name == PlayerStateName::HitStun && content.FindActionData(PlayerAction::HitStun) == nullptr) {
        return std::string("State HitStun needs the HitStun timeline");
    }
    for (const TriggerSnapshot& trigger : snapshot.Triggers) {
        if (trigger.Type == TriggerType::Dash) {
            if (auto fault = missing(trigger.MoveAction, "A pending dash")) {
                return fault;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> GameStateValidator::Validate(const GameState& state, const Game& world,
                                                        std::int32_t tick) {
    if (tick < -MaxTick || tick > MaxTick) {
        return "Restore tick out of range: " + std::to_string(tick);
    }
    if (auto fault = Validate(state)) {
        return fault;
    }
    if (auto fault = CheckPlayable(state.Player1, *world.Player1)) {
        return "Player1: " + *fault;
    }
    if (auto fault = CheckPlayable(state.Player2, *world.Player2)) {
        return "Player2: " + *fault;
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
