#pragma once

#include "core/gameplay/GameInput.h"
#include "core/gameplay/GameTime.h"

namespace Velmor::Gameplay {

// What the world is given for one tick: the match time and both fighters' inputs.
struct Frame {
    GameTime Time;
    GameInput P1Input;
    GameInput P2Input;
};

}  // namespace Velmor::Gameplay
