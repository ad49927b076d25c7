/*
 * Feeds the left and right attacks from taps split by the marker's height or from click listeners
 * on two buttons; the listeners are added in both modes, and the gesture setting only chooses
 * which controls are shown.
 */
#include "match/input/processors/TapAttackInputProcessor.h"

#include "match/input/InputManager.h"

namespace Velmor {

void TapAttackInputProcessor::OnActivated() {
    // The base goes first because it reads the gesture setting that the SetShown calls below
    // depend on.
    InputProcessor::OnActivated();
    if (Buttons != nullptr) {
        Buttons->SetShown(!ControlWithGesturesOnEnable);
    }
    if (Marker != nullptr) {
        Marker->SetShown(ControlWithGesturesOnEnable);
    }
    Tint(LeftButton);
    Tint(RightButton);
    if (RightButton != nullptr) {
        RightButton->AddClickListener([this] {
            if (InputManager* manager = Manager()) {
                manager->SetAttackRight(manager->Time(), true);
            }
        });
    }
    if (LeftButton != nullptr) {
        LeftButton->AddClickListener([this] {
            if (InputManager* manager = Manager()) {
                manager->SetAttackLeft(manager->Time(), true);
            }
        });
    }
}

void TapAttackInputProcessor::OnDeactivated() {
    for (InputControl* control : {Buttons, Marker}) {
        if (control != nullptr) {
            control->SetShown(false);
        }
    }
    for (InputControl* button : {LeftButton, RightButton}) {
        if (button != nullptr) {
            // Each activation adds a listener again, so one left here would make a single press
            // call the setter twice after the next activation.
            button->RemoveAllListeners();
        }
    }
    InputProcessor::OnDeactivated();
}

void TapAttackInputProcessor::OnInputUpdate(const ProcessedInput& input) {
    InputManager* manager = Manager();
    if (!ControlWithGesturesOnEnable || manager == nullptr) {
        return;
    }
    const bool high = Marker != nullptr && input.Origin.y > Marker->WorldCenter().y;
    // Both setters run on every sample, so one without a tap writes false to both. With no marker,
    // high is false and a tap goes left.
    manager->SetAttackRight(input.Time, input.Tapped && high);
    manager->SetAttackLeft(input.Time, input.Tapped && !high);
}

}  // namespace Velmor
