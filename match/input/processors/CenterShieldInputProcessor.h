#pragma once

#include "match/input/processors/InputProcessor.h"
#include "runtime/FloatReference.h"

namespace Velmor {

// The guard is held while a touch stays within MaxDistance of where it began; with gestures off
// only a touch that began on the shield button counts.
class CenterShieldInputProcessor : public InputProcessor {
public:
    // Gesture units.
    FloatReference MaxDistance{true, 50.0f};
    InputControl* ShieldButton = nullptr;

    void OnInputUpdate(const ProcessedInput& input) override;
};

}  // namespace Velmor
