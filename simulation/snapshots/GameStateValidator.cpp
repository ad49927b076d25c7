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
#include "simulation/timeline/EmissionType.h"
#include "simulation/world/Game.h"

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

bool InReach(float value) {
    return std::fabs(value) <= GameStateValidator::MaxReach;
}

bool InReach(const btVector3& v) {
    return InReach(v.x()) && InReach(v.y()) && InReach(v.z());
}

std::optional<std::string> CheckAction(PlayerAction action, const char* field) {
    if (!IsDefined<PlayerAction>(Number(action))) {
        return std::string(field) + " is not an action: " + std::to_string(Number(action));
    }
    return std::nullopt;
}

std::optional<std::string> CheckTick(std::int32_t tick, const char* field) {
    if (tick < -GameStateValidator::MaxTick || tick > GameStateValidator::MaxTick) {
        return std::string(field) + " out of range: " + std::to_string(tick);
    }
    return std::nullopt;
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

std::optional<std::string> CheckState(const StateSnapshot& state) {
    const std::int64_t name = Number(state.Name);
    if (!IsDefined<PlayerStateName>(name) || state.Name == PlayerStateName::OutOfStamina) {
        return "Unknown state: " + Named(state.Name);
    }
    if (auto fault = CheckAction(state.PlayerAction, "State action")) {
        return fault;
    }
    if (auto fault = CheckAction(state.HitTakenPlayerAction, "State hit-taken action")) {
        return fault;
    }
    if (auto fault = CheckTick(state.StartTick, "State start tick")) {
        return fault;
    }
    if (auto fault = CheckTick(state.OriginalStartTick, "State original start tick")) {
        return fault;
    }
    // A hit stun plays one of the reactions its start picks; its held clip is built from them.
    if (state.Name == PlayerStateName::HitStun && !IsHitReaction(state.PlayerAction)) {
        return "HitStun plays no hit reaction: " + Named(state.PlayerAction);
    }
    if (!Finite(state.PushBackFactor) || !Finite(state.Direction) || !Finite(state.KnockBackFactor) ||
        !Finite(state.MoveDirection) || !Finite(state.RivalPositionOnStart)) {
        return std::string("State holds a number that is not finite");
    }
    if (!InReach(state.PushBackFactor) || !InReach(state.Direction) || !InReach(state.KnockBackFactor) ||
        !InReach(state.MoveDirection) || !InReach(state.RivalPositionOnStart)) {
        return std::string("State holds a number out of reach");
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
    for (const auto& [tick, field] : {std::pair{emission.ActionStartTick, "Projectile action start tick"},
                                      std::pair{emission.StartTick, "Projectile start tick"},
                                      std::pair{emission.ExplodeTick, "Projectile explode tick"},
                                      std::pair{emission.DeathTick, "Projectile death tick"}}) {
        if (auto fault = CheckTick(tick, field)) {
            return fault;
        }
    }
    if (!Finite(emission.StartPosition) || !Finite(emission.Speed)) {
        return std::string("Projectile holds a number that is not finite");
    }
    if (!InReach(emission.StartPosition) || !InReach(emission.Speed)) {
        return std::string("Projectile holds a number out of reach");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> GameStateValidator::Validate(const PlayerSnapshot& snapshot) {
    if (!Finite(snapshot.Position) || !Finite(snapshot.Rotation) || !Finite(snapshot.Health) ||
        !Finite(snapshot.LastHitDamage) || !Finite(snapshot.InputAxis2D)) {
        return std::string("Fighter holds a number that is not finite");
    }
    // The fighter turns by it: anything but a rotation scales every placement it turns.
    if (!(std::fabs(snapshot.Rotation.length2() - 1.0f) <= UnitTolerance)) {
        return "Fighter rotation is not of unit length: " + std::to_string(snapshot.Rotation.length());
    }
    if (!InReach(snapshot.Position)) {
        return std::string("Fighter position out of reach");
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
        if (auto fault = CheckAction(trigger.MoveAction, "Trigger action")) {
            return fault;
        }
        if (auto fault = CheckTick(trigger.Expiration, "Trigger expiration")) {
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
        if (auto fault = CheckTick(modifier.StartTick, "Modifier start tick")) {
            return fault;
        }
        if (auto fault = CheckTick(modifier.OriginalStartTick, "Modifier original start tick")) {
            return fault;
        }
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
    if (auto fault = CheckTick(tick, "Restore tick")) {
        return fault;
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
