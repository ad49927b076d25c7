/*
 * Samples one finger and, where the mouse is not already a touch, the left mouse button at each
 * update of the action map. The samples go through ProcessTouch at the same real time, and only
 * the last result is announced. BeforeInputUpdate comes right before OnInputUpdate, so held state
 * can be dropped before the new sample sets it again. The subscription lasts only while the
 * component is active.
 */
#include "match/input/EditorTouchInput.h"

#include "engine/Host.h"
#include "engine/Time.h"
#include "engine/input/ActionMap.h"
#include "engine/input/Input.h"

namespace Velmor {

void EditorTouchInput::OnActivated() {
    updateId = GetHost().Actions().InputUpdate.Add([this] { InputUpdate(); });
}

void EditorTouchInput::OnDeactivated() {
    GetHost().Actions().InputUpdate.Remove(updateId);
    updateId = 0;
}

Vector2 EditorTouchInput::FromScreen(Engine::Vector2f position) const {
    return {position.x, static_cast<float>(GetHost().GetInput().ScreenHeight()) - position.y};
}

void EditorTouchInput::InputUpdate() {
    const Engine::Input& input = GetHost().GetInput();
    const double now = GetHost().GetTime().RealtimeSinceStartup();
    processed = false;
    bool live = false;
    bool released = false;
    ProcessedInput last;

    if (input.TouchCount() > 0) {
        // The finger is followed by its id, so a second one landing does not pull the gesture
        // over. The first touch in the list is taken only when no finger is followed or the
        // followed one is not found.
        const Engine::Touch* touch = hasFinger ? input.FindTouch(fingerId) : nullptr;
        if (touch == nullptr) {
            touch = &input.Touches()[0];
        }
        fingerId = touch->FingerId;
        hasFinger = true;
        Phase phase = Phase::Moved;
        switch (touch->Phase) {
            case Engine::TouchPhase::Began:
                phase = Phase::Began;
                break;
            case Engine::TouchPhase::Ended:
                phase = Phase::Ended;
                break;
            // Taken away by the system: the gesture ends, or the guard would stay on.
            case Engine::TouchPhase::Canceled:
                phase = Phase::Canceled;
                break;
            default:
                break;
        }
        lastPosition = FromScreen(touch->Position);
        last = ProcessTouch(now, lastPosition, phase);
        processed = true;
        // A finger in a phase not named in the switch is still sampled as Moved but counts as
        // neither live nor released, so the ring is emptied below unless the mouse sets one of the
        // two.
        live = touch->Phase == Engine::TouchPhase::Began || touch->Phase == Engine::TouchPhase::Moved;
        released = phase == Phase::Ended || phase == Phase::Canceled;
        hasFinger = !released;
    } else if (hasFinger) {
        // The finger is gone without ever ending: end its gesture where it was last seen.
        hasFinger = false;
        last = ProcessTouch(now, lastPosition, Phase::Canceled);
        processed = released = true;
    }

    if (input.MousePresent() && !input.MouseAsTouch) {
        const Vector2 mouse = FromScreen(input.MousePosition());
        // The three checks do not exclude each other: a press and release within one update give
        // Began and then Ended, and Ended is what gets announced.
        if (input.GetMouseButtonDown(Engine::MouseButton::Left)) {
            last = ProcessTouch(now, mouse, Phase::Began);
            processed = live = true;
        }
        if (input.GetMouseButton(Engine::MouseButton::Left)) {
            last = ProcessTouch(now, mouse, Phase::Moved);
            processed = live = true;
        }
        if (input.GetMouseButtonUp(Engine::MouseButton::Left)) {
            last = ProcessTouch(now, mouse, Phase::Ended);
            Ring().Clear();
            processed = released = true;
        }
    }

    // A finger's release leaves the ring alone in its own update; the next idle update empties it
    // here.
    if (!live && !released) {
        Ring().Clear();
    }
    if (processed) {
        BeforeInputUpdate.Invoke();
        OnInputUpdate.Invoke(last);
    }
}

}  // namespace Velmor
