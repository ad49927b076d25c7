#pragma once

#include "match/input/processors/InputProcessor.h"
#include "runtime/FloatReference.h"

namespace Velmor {

// The guard is held while a touch stays down without having moved further than MaxDistance.
class HoldShieldInputProcessor : public InputProcessor {
public:
    // Gesture units.
    FloatReference MaxDistance{true, 50.0f};

    void OnInputUpdate(const ProcessedInput& input) override;
};

}  // namespace Velmor
