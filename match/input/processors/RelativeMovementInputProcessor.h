#pragma once

#include "match/input/processors/InputProcessor.h"
#include "runtime/FloatReference.h"

namespace Velmor {

// Dragging steers: the last movement segment of a touch that has moved far enough is the stick.
class RelativeMovementInputProcessor : public InputProcessor {
public:
    // Gesture units.
    FloatReference ZeroDistance{true, 20.0f};

    void OnInputUpdate(const ProcessedInput& input) override;
};

}  // namespace Velmor
