/*
 * Feeds the touch plug-in's queued events to the recognizer, one by one and in order. ProcessInput
 * drains the queue into a reused list and passes each usable event to InputUpdate, which runs the
 * recognizer, tells the listeners and then the input manager, so the manager's step follows the
 * listeners' work on the same event.
 */
#include "match/input/AndroidTouchInput.h"

#include <cmath>

#include "core/Log.h"
#include "engine/Host.h"
#include "engine/input/Input.h"
#include "match/input/AndroidInputManager.h"

namespace Velmor {

void AndroidTouchInput::ProcessInput() {
    javaInputs.clear();
    if (Plugin == nullptr) {
        return;
    }
    Plugin->ReceiveInput(javaInputs);
    const float height = static_cast<float>(GetHost().GetInput().ScreenHeight());
    for (const AndroidInputPlugin::JavaInput& event : javaInputs) {
        if (!std::isfinite(event.X) || !std::isfinite(event.Y)) {
            Log::Warning("Touch input: an event without a position was dropped");
            continue;
        }
        // On a screen 720 pixels high, an event at y 100 and 2500 ms arrives as y 620 at 2.5 s.
        InputUpdate(static_cast<double>(event.Time) / 1000.0, {event.X, height - event.Y}, event.Type);
    }
}

void AndroidTouchInput::InputUpdate(double time, Vector2 position, std::int32_t kind) {
    const Phase phase = kind == AndroidInputPlugin::DOWN ? Phase::Began
                        : kind == AndroidInputPlugin::UP ? Phase::Ended
                                                         : Phase::Moved;
    const ProcessedInput processed = ProcessTouch(time, position, phase);
    // The ring is emptied only after ProcessTouch has handled the release, so the next touch
    // starts with an empty one.
    if (kind == AndroidInputPlugin::UP) {
        hasTouch = false;
        Ring().Clear();
    } else if (kind == AndroidInputPlugin::DOWN) {
        hasTouch = true;
    }
    if (!OnInputUpdate.Empty()) {
        OnInputUpdate.Invoke(processed);
    }
    if (InputManager != nullptr) {
        InputManager->AfterProcessingInput(time);
    }
}

}  // namespace Velmor
