/*
 * Writes, reads, compares, resets and prints one fighter's input for a tick. The stream holds no
 * field names, so Serialize and Deserialize must handle the same fields in the same order. The
 * resets build on each other: MakeIdle first clears the one-time actions, then what is held or
 * steered.
 */
#include "core/gameplay/GameInput.h"

#include <cstdio>

#include "core/gameplay/PlayerActionMethods.h"
#include "core/serialization/ExtendSerializer.h"

namespace Velmor {
namespace {
const char* BoolText(bool value) {
    return value ? "True" : "False";
}
}  // namespace

// The 20 bytes are 4 for Tick, 8 for Axis2D and 1 each for the seven flags and MoveAction.
void GameInput::Serialize(Serialization::Serializer& s) const {
    s.AddInt(Tick);
    s.AddBool(Present);
    s.AddBool(AttackLeft);
    s.AddBool(AttackRight);
    s.AddBool(AttackRanged);
    s.AddBool(Hold);
    // Only the low byte is kept. The named actions end at 52 and fit; -1 would be read back as
    // 255.
    s.AddByte(static_cast<std::uint8_t>(static_cast<std::int32_t>(MoveAction) & 0xFF));
    Serialization::ExtendSerializer::AddVector2(s, Axis2D);
    s.AddBool(Win);
    s.AddBool(Lose);
}

void GameInput::Deserialize(Serialization::Deserializer& d) {
    Tick = d.ReadInt();
    Present = d.ReadBool();
    AttackLeft = d.ReadBool();
    AttackRight = d.ReadBool();
    AttackRanged = d.ReadBool();
    Hold = d.ReadBool();
    MoveAction = static_cast<PlayerAction>(d.ReadByte());
    Axis2D = Serialization::ExtendDeserializer::ReadVector2(d);
    Win = d.ReadBool();
    Lose = d.ReadBool();
}

// The stick is compared exactly, so even the slightest deflection makes the input non-empty.
bool GameInput::IsEmpty() const {
    return !AttackLeft && !AttackRight && !AttackRanged && !Hold && !Dash() && Axis2D == Vector2::Zero() &&
           !Win && !Lose;
}

bool GameInput::Dash() const {
    return PlayerActionMethods::IsDash(MoveAction);
}

// Hold, Axis2D, Win and Lose stay as they are, because they are not one-time actions.
void GameInput::ClearOneTimeActions() {
    MoveAction = PlayerAction::None;
    AttackLeft = false;
    AttackRight = false;
    AttackRanged = false;
}

// Tick and Present are left alone, so a present input still counts as present for its tick.
void GameInput::MakeIdle() {
    ClearOneTimeActions();
    Hold = false;
    Win = false;
    Lose = false;
    Axis2D = Vector2::Zero();
}

std::string GameInput::ToString() const {
    if (!Present) {
        return "Not present";
    }
    std::string action(EnumName(MoveAction));
    if (action.empty()) {
        // A byte read from the stream may have no name; 200 is then printed as "200".
        action = std::to_string(static_cast<std::int32_t>(MoveAction));
    }
    char axis[64];
    // snprintf cuts the text to 63 characters, which matters only for huge axis values.
    std::snprintf(axis, sizeof axis, "(%.2f, %.2f)", static_cast<double>(Axis2D.x),
                  static_cast<double>(Axis2D.y));
    return "Tick: " + std::to_string(Tick) + ", AttackLeft: " + BoolText(AttackLeft) +
           ", AttackRight: " + BoolText(AttackRight) + ", AttackRanged: " + BoolText(AttackRanged) +
           ", Hold: " + BoolText(Hold) + ", MoveAction: " + action + ", Axis2D: " + axis;
}

bool GameInput::operator==(const GameInput& o) const {
    return Tick == o.Tick && Present == o.Present && AttackLeft == o.AttackLeft &&
           AttackRight == o.AttackRight && AttackRanged == o.AttackRanged && Hold == o.Hold &&
           MoveAction == o.MoveAction && Axis2D == o.Axis2D && Win == o.Win && Lose == o.Lose;
}

}  // namespace Velmor
