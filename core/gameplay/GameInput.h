#pragma once

#include <cstdint>
#include <string>

#include "core/gameplay/PlayerAction.h"
#include "core/math/Vector2.h"
#include "core/serialization/ISerializable.h"

namespace Velmor {

// One fighter's input for one tick; 20 bytes in its binary form.
struct GameInput : Serialization::ISerializable {
    static constexpr int SizeInBytes = 20;

    std::int32_t Tick = 0;
    // When false the fighter ignores every other field of this tick.
    bool Present = false;
    bool AttackLeft = false;    // one-time
    bool AttackRight = false;   // one-time
    bool AttackRanged = false;  // one-time
    bool Hold = false;          // the guard is held
    // A dash requested this tick (one-time), else None. Read back as the raw byte value, so
    // it may name a number outside PlayerAction; consumers check it.
    PlayerAction MoveAction = PlayerAction::None;
    Vector2 Axis2D;
    bool Win = false;   // developer control: the rival's health drops to 0
    bool Lose = false;  // developer control: the own health drops to 0

    void Serialize(Serialization::Serializer& serializer) const override;
    void Deserialize(Serialization::Deserializer& deserializer) override;

    // Nothing pressed, held or steered; Tick, Present and a non-dash MoveAction do not count.
    bool IsEmpty() const;
    bool Dash() const;
    void ClearOneTimeActions();
    void MakeIdle();
    std::string ToString() const;

    bool operator==(const GameInput& other) const;
};

}  // namespace Velmor
