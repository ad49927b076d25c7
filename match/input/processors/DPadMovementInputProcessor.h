#pragma once

#include <vector>

#include "match/input/processors/InputProcessor.h"
#include "runtime/FloatReference.h"

namespace Velmor {

// The thumb stick: a held touch pushes the stick by how far it has moved from where it began.
// With gestures on the stick appears where the touch began; with them off it stays in its place
// and the dash buttons beside it dash.
class DPadMovementInputProcessor : public InputProcessor {
public:
    struct Stick {
        InputControl* Base = nullptr;
        InputControl* Knob = nullptr;
    };

    // Gesture units: the push that is all the way, and the one below which the stick is still.
    FloatReference Radius{true, 120.0f};
    FloatReference ZeroDistance{true, 20.0f};
    // Interface units the knob travels at most.
    FloatReference StickRadius{true, 60.0f};
    Stick GesturesStick;
    Stick ButtonsStick;
    InputControl* Buttons = nullptr;
    std::vector<InputControl*> ControlImages;
    InputControl* DashForward = nullptr;
    InputControl* DashBackward = nullptr;
    InputControl* DashLeft = nullptr;
    InputControl* DashRight = nullptr;

    void OnInputUpdate(const ProcessedInput& input) override;
    // The stick in use.
    const Stick& CurrentStick() const { return stick; }
    // The push of a touch that moved `total` from where it began: zero below ZeroDistance.
    Vector2 AxisOf(Vector2 total) const;

protected:
    void OnActivated() override;
    void OnDeactivated() override;

private:
    void SetAxis(double time, Vector2 axis);
    bool OnAButton(Vector2 origin) const;

    Stick stick;
};

}  // namespace Velmor
