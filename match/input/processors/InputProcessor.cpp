/*
 * Connects a gesture processor to its recognizer while it is active. Activation reads the control
 * setting, finds the manager and subscribes to that manager's TouchInput, whose samples then reach
 * the derived OnInputUpdate. Deactivation undoes the subscription and forgets the manager.
 */
#include "match/input/processors/InputProcessor.h"

#include "engine/SceneObject.h"
#include "match/input/InputManager.h"
#include "match/input/TouchInput.h"
#include "match/input/processors/DPadMovementInputProcessor.h"

namespace Velmor {

// (3, 4) becomes (0.6, 0.8); shorter vectors pass unchanged, so zero is not divided by its own
// length.
Vector2 ClampToUnit(Vector2 vector) {
    const float length = vector.Magnitude();
    return length > 1.0f ? vector / length : vector;
}

InputManager* InputProcessor::Manager() {
    // Only a manager that was found is cached; after a miss the next call searches again.
    if (inputManager == nullptr && Object().Parent() != nullptr) {
        inputManager = Object().Parent()->GetComponentInChildren<InputManager>();
    }
    return inputManager;
}

DPadMovementInputProcessor* InputProcessor::Pad() {
    if (pad == nullptr) {
        pad = Object().GetComponent<DPadMovementInputProcessor>();
    }
    return pad;
}

void InputProcessor::Tint(InputControl* control) const {
    if (control != nullptr) {
        control->SetImageColor({1.0f, 1.0f, 1.0f, alpha});
    }
}

// Gives -1 when there is no manager.
double InputProcessor::ManagerTime() {
    return Manager() != nullptr ? Manager()->Time() : -1.0;
}

void InputProcessor::OnActivated() {
    ControlWithGesturesOnEnable = GestureSetting != nullptr && GestureSetting->ControlWithGestures();
    InputManager* manager = Manager();
    if (manager != nullptr && manager->TouchInput != nullptr) {
        subscribedTo = manager->TouchInput;
        // The token tells later whether the recognizer still exists, which the raw pointer cannot.
        subscribedLife = subscribedTo->LifeToken();
        subscription =
            subscribedTo->OnInputUpdate.Add([this](const ProcessedInput& input) { OnInputUpdate(input); });
    }
}

void InputProcessor::OnDeactivated() {
    // The recognizer may be torn down first when the whole screen goes.
    if (subscribedTo != nullptr && !subscribedLife.expired()) {
        subscribedTo->OnInputUpdate.Remove(subscription);
    }
    subscribedTo = nullptr;
    subscription = 0;
    // Makes the next activation search again instead of using an old pointer.
    inputManager = nullptr;
}

}  // namespace Velmor
