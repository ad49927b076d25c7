/*
 * Switches the recognizer's object and the processors' object on or off together, skipping
 * whichever has not been set.
 */
#include "match/input/InputManager.h"

#include "engine/SceneObject.h"
#include "match/input/TouchInput.h"

namespace Velmor {

void InputManager::SetInputActive(bool active) {
    if (TouchInput != nullptr) {
        TouchInput->Object().SetActive(active);
    }
    if (Processors != nullptr) {
        Processors->SetActive(active);
    }
}

}  // namespace Velmor
