#pragma once

#include "match/input/processors/InputProcessor.h"

namespace Velmor {

// Gestures: a tap above the marker is the heavy attack, at or below it the light one. The two
// on-screen buttons do the same when gestures are off.
class TapAttackInputProcessor : public InputProcessor {
public:
    InputControl* Marker = nullptr;
    InputControl* Buttons = nullptr;
    InputControl* LeftButton = nullptr;
    InputControl* RightButton = nullptr;

    void OnInputUpdate(const ProcessedInput& input) override;

protected:
    void OnActivated() override;
    void OnDeactivated() override;
};

}  // namespace Velmor
