#pragma once

#include <cstdint>
#include <vector>

#include "core/gameplay/GameInput.h"

namespace Velmor::Ai {

// A recorded input sequence; an input is due Tick - StartTick ticks after it is started.
struct Action {
    std::vector<GameInput> Inputs;
    std::int32_t StartTick = 0;
};

}  // namespace Velmor::Ai
