/*
 * Turns a bot profile into compact JSON text, one array entry for each StateAndAction with its
 * decision, its recorded inputs and its state record. Small helpers convert floats, enumerations
 * and vectors, and Write assembles their results. The ordered JSON type keeps keys in the order
 * they are added here. Inputs leave out default values, whereas state records are written in full.
 */
#include "simulation/contentfiles/ProfileWriter.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace Velmor::Ai {

namespace {

using json = nlohmann::ordered_json;

// The float's shortest text read back as a double, so the file shows 0.1 and reads as 0.1f.
json Number(float value) {
    // JSON has no NaN or infinity and the library would write null, which JsonFields::Float
    // rejects, so they become 0.
    if (!std::isfinite(value)) {
        return 0.0;
    }
    // Direct widening would turn 0.1f into 0.10000000149011612; its shortest text "0.1" parsed as
    // a double prints as 0.1 again. 32 characters are ample for a float's shortest form.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double shortest = 0.0;
    std::from_chars(text, end, shortest);
    return shortest;
}

template <typename E>
json Enum(E value) {
    return static_cast<std::int32_t>(value);
}

json Vector(const btVector3& v) {
    return json{{"X", Number(v.x())}, {"Y", Number(v.y())}, {"Z", Number(v.z())}};
}

// Only what differs from an empty input: the reader leaves absent keys at their defaults, and
// most recorded ticks hold a key or two, so this keeps the profiles small and quick to load.
json Input(const GameInput& input) {
    // Tick is written even when it is 0; the keys below appear only when they differ from the
    // default.
    json out{{"Tick", input.Tick}};
    const auto flag = [&out](const char* key, bool value) {
        if (value) {
            out[key] = true;
        }
    };
    flag("Present", input.Present);
    flag("AttackLeft", input.AttackLeft);
    flag("AttackRight", input.AttackRight);
    flag("AttackRanged", input.AttackRanged);
    flag("Hold", input.Hold);
    if (input.MoveAction != PlayerAction::None) {
        out["MoveAction"] = Enum(input.MoveAction);
    }
    if (!(input.Axis2D == Vector2::Zero())) {
        out["Axis2D"] = json{{"X", Number(input.Axis2D.x)}, {"Y", Number(input.Axis2D.y)}};
    }
    flag("Win", input.Win);
    flag("Lose", input.Lose);
    return out;
}

// The keys are the contract with the reader, for which an absent key means the default, so a
// rename has to happen on both sides.
json Record(const StateRecord& r) {
    return json{{"RelativePosition", Vector(r.RelativePosition)},
                {"RelativeAngle", Number(r.RelativeAngle)},
                {"Health", Number(r.Health)},
                {"OtherHealth", Number(r.OtherHealth)},
                {"OtherState", Enum(r.OtherState)},
                {"MyState", Enum(r.MyState)},
                {"OtherPlayerAction", Enum(r.OtherPlayerAction)},
                {"MyPlayerAction", Enum(r.MyPlayerAction)},
                {"OtherStateTick", r.OtherStateTick},
                {"ClosestProjectileStartTick", r.ClosestProjectileStartTick},
                {"ClosestProjectileType", Enum(r.ClosestProjectileType)},
                {"RelativePositionToClosestProjectile", Vector(r.RelativePositionToClosestProjectile)},
                {"RelativeAngleToClosestProjectile", Number(r.RelativeAngleToClosestProjectile)},
                {"ExtraScore", Number(r.ExtraScore)},
                {"FloorRelativeAngleToClosestProjectile", Number(r.FloorRelativeAngleToClosestProjectile)},
                {"FloorRelativeAngle", Number(r.FloorRelativeAngle)},
                {"OtherFloorRelativeAngle", Number(r.OtherFloorRelativeAngle)}};
}

}  // namespace

std::string ProfileWriter::Write(const std::vector<StateAndAction>& profile) {
    // Starting from array() makes an empty profile come out as [] and not as null; inputs below
    // does the same.
    json root = json::array();
    for (const StateAndAction& entry : profile) {
        json inputs = json::array();
        for (const GameInput& input : entry.Action.Inputs) {
            inputs.push_back(Input(input));
        }
        root.push_back(
            json{{"Decision", Enum(entry.Decision)},
                 {"Action", json{{"Inputs", std::move(inputs)}, {"StartTick", entry.Action.StartTick}}},
                 {"StateRecord", Record(entry.StateRecord)}});
    }
    // Compact: profiles are large and loaded at every start.
    return root.dump() + "\n";
}

}  // namespace Velmor::Ai
