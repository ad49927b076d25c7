#pragma once

#include "core/gameplay/GameInput.h"

namespace Velmor {

// A mutable box around one input, so event listeners can rewrite the input they are handed.
class InputHolder {
public:
    GameInput Input;
};

}  // namespace Velmor
