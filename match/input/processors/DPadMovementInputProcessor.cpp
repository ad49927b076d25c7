/*
 * Turns a touch's displacement into the manager's movement axis and moves the drawn knob to match.
 * Activation picks one of two sticks and keeps it until the next activation, whatever happens to
 * the setting meanwhile. Held samples then flow through AxisOf into SetAxis, and a release sends a
 * zero axis. The dash buttons bypass this path and set a move action on the manager directly.
 */
#include "match/input/processors/DPadMovementInputProcessor.h"

#include <utility>

#include "match/input/InputManager.h"

namespace Velmor {

void DPadMovementInputProcessor::OnActivated() {
    // The base call comes first because it reads the gesture setting that the choice of stick
    // depends on.
    InputProcessor::OnActivated();
    stick = ControlWithGesturesOnEnable ? GesturesStick : ButtonsStick;
    const Stick& unused = ControlWithGesturesOnEnable ? ButtonsStick : GesturesStick;
    // Both are hidden first, so a stick left showing under the other setting does not remain on
    // screen.
    for (InputControl* control : {unused.Base, stick.Base}) {
        if (control != nullptr) {
            control->SetShown(false);
        }
    }
    // The gestures stick shows up at a touch; the buttons stick stays in its place.
    if (!ControlWithGesturesOnEnable && stick.Base != nullptr) {
        stick.Base->SetShown(true);
    }
    for (InputControl* image : ControlImages) {
        Tint(image);
    }
    Tint(GesturesStick.Base);
    if (GesturesStick.Base != nullptr) {
        for (InputControl* image : GesturesStick.Base->Children) {
            Tint(image);
        }
    }
    Tint(ButtonsStick.Knob);
    const std::pair<InputControl*, PlayerAction> dashes[] = {{DashForward, PlayerAction::DashForward},
                                                             {DashBackward, PlayerAction::DashBackward},
                                                             {DashLeft, PlayerAction::DashLeft},
                                                             {DashRight, PlayerAction::DashRight}};
    for (const auto& [button, action] : dashes) {
        if (button != nullptr) {
            button->AddClickListener([this, dash = action] {
                // The manager is looked up at the click, not captured, because deactivation drops
                // the cached pointer.
                if (InputManager* manager = Manager()) {
                    manager->SetMoveAction(manager->Time(), dash);
                }
            });
        }
    }
}

void DPadMovementInputProcessor::OnDeactivated() {
    if (stick.Base != nullptr) {
        stick.Base->SetShown(false);
    }
    // Activation adds the dash listeners each time; without this a second activation would make
    // one click dash twice.
    for (InputControl* button : {DashForward, DashBackward, DashLeft, DashRight}) {
        if (button != nullptr) {
            button->RemoveAllListeners();
        }
    }
    InputProcessor::OnDeactivated();
}

Vector2 DPadMovementInputProcessor::AxisOf(Vector2 total) const {
    if (total.Magnitude() < ZeroDistance.Value()) {
        return {};
    }
    // At a Radius of 120, a move of 60 units pushes halfway and one of 240 is cut to length 1 in
    // the same direction. Nothing is subtracted for ZeroDistance, so the push starts at 20 / 120,
    // about 0.17.
    return ClampToUnit(total / Radius.Value());
}

bool DPadMovementInputProcessor::OnAButton(Vector2 origin) const {
    if (Buttons == nullptr) {
        return false;
    }
    for (const InputControl* control : Buttons->Children) {
        if (control != nullptr && control->Contains(origin)) {
            return true;
        }
    }
    return false;
}

void DPadMovementInputProcessor::OnInputUpdate(const ProcessedInput& input) {
    if (input.Holding) {
        // The test uses where the touch began, so a finger that slides off a button still does not
        // move the stick.
        if (!ControlWithGesturesOnEnable && OnAButton(input.Origin)) {
            return;
        }
        // The hidden state marks a new touch: the stick is placed once, stays put while the finger
        // moves, and is hidden again at release.
        if (ControlWithGesturesOnEnable && stick.Base != nullptr && !stick.Base->Shown()) {
            stick.Base->SetShown(true);
            stick.Base->MoveTo(input.Origin);
        }
        SetAxis(input.Time, AxisOf(input.TotalDiff));
        return;
    }
    SetAxis(input.Time, {});
    if (ControlWithGesturesOnEnable && stick.Base != nullptr) {
        stick.Base->SetShown(false);
    }
}

void DPadMovementInputProcessor::SetAxis(double time, Vector2 axis) {
    if (InputManager* manager = Manager()) {
        manager->SetAxis2D(time, axis);
    }
    // The axis is at most 1 long, so StickRadius bounds the knob: a push of 0.5 puts it 30 units
    // out.
    if (stick.Knob != nullptr) {
        stick.Knob->SetLocalPosition(axis * StickRadius.Value());
    }
}

}  // namespace Velmor
