/*
 * Turns queued events into one frame's snapshot of touches, mouse, keys and text. Inject only
 * stores events; BeginFrame clears what lasted a single frame, replays the queue through Apply and
 * then rebuilds the public touches from the fingers list. That list is the working state carried
 * between frames, and a finger leaves it at the BeginFrame after the one that showed it as Ended
 * or Canceled. Mouse and touch-screen input share the same finger methods, told apart by the
 * fromMouse flag.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <type_traits>

namespace Velmor::Engine {

namespace {

bool Finished(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

}  // namespace

const Touch* Input::FindTouch(int fingerId) const {
    for (const Touch& touch : touches) {
        if (touch.FingerId == fingerId) {
            return &touch;
        }
    }
    return nullptr;
}

void Input::Inject(InputEvent event) {
    queued.push_back(std::move(event));
}

void Input::BeginFrame() {
    // Fingers that ended last frame are gone; a finger lifted in the frame it went down ends now.
    std::erase_if(fingers, [](const Finger& finger) { return Finished(finger.State.Phase); });
    for (Finger& finger : fingers) {
        finger.State.DeltaPosition = {};
        // A quick tap takes three frames: Began with Lifted set, then the stored EndPhase here,
        // then removal by the erase above. Clearing Lifted is safe for lookups because FindFinger
        // also skips finished phases.
        if (finger.Lifted) {
            finger.State.Phase = finger.EndPhase;
            finger.Lifted = false;
        } else {
            finger.State.Phase = TouchPhase::Stationary;
        }
    }
    // Only the edge flags are reset; Held carries over until an up event or a loss of focus.
    for (ButtonState& button : mouse) {
        button.Pressed = button.Released = false;
    }
    for (ButtonState& key : keys) {
        key.Pressed = key.Released = false;
    }
    anyKeyDown = false;
    scrollDelta = 0.0f;
    text.clear();

    // Handlers may queue more while we apply; those wait for the next frame.
    std::vector<InputEvent> events;
    // Swapping into a local vector also keeps the loop's iterators valid when the listener calls
    // Inject.
    events.swap(queued);
    for (const InputEvent& event : events) {
        // The listener runs before Apply, so state it reads from this object does not yet include
        // the event it is given.
        if (touchListener) {
            touchListener(event);
        }
        Apply(event);
    }

    // Rebuilt from scratch, so spans and pointers from Touches and FindTouch hold only until the
    // next BeginFrame.
    touches.clear();
    for (const Finger& finger : fingers) {
        touches.push_back(finger.State);
    }
    std::sort(touches.begin(), touches.end(),
              [](const Touch& a, const Touch& b) { return a.FingerId < b.FingerId; });
}

void Input::Apply(const InputEvent& event) {
    std::visit(
        [this](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, MouseMoved>) {
                mousePresent = true;
                mousePosition = e.Position;
                // Without the button held there is no finger to drag, so a hovering mouse produces
                // no touch.
                if (MouseAsTouch && mouse[Index(MouseButton::Left)].Held) {
                    FingerMove(0, true, e.Position, e.Time);
                }
            } else if constexpr (std::is_same_v<T, MouseButtonChanged>) {
                mousePresent = true;
                mousePosition = e.Position;
                ButtonState& button = mouse[Index(e.Button)];
                // Only a real change of Held counts, so a repeated down or a stray up sets no edge
                // flag and starts or ends no finger. A down and an up in one frame leave both
                // Pressed and Released set.
                if (e.Down && !button.Held) {
                    button.Held = button.Pressed = true;
                    if (MouseAsTouch && e.Button == MouseButton::Left) {
                        FingerDown(0, true, e.Position, e.Time);
                    }
                } else if (!e.Down && button.Held) {
                    button.Held = false;
                    button.Released = true;
                    if (MouseAsTouch && e.Button == MouseButton::Left) {
                        FingerUp(0, true, e.Position, e.Time, TouchPhase::Ended);
                    }
                }
            } else if constexpr (std::is_same_v<T, MouseWheel>) {
                // Several wheel events in one frame add up, for example 1, 1 and -0.5 give 1.5.
                scrollDelta += e.Delta;
            } else if constexpr (std::is_same_v<T, MousePresence>) {
                mousePresent = e.Present;
            } else if constexpr (std::is_same_v<T, FingerEvent>) {
                switch (e.Action) {
                    case FingerAction::Down:
                        FingerDown(e.DeviceFinger, false, e.Position, e.Time);
                        break;
                    case FingerAction::Move:
                        FingerMove(e.DeviceFinger, false, e.Position, e.Time);
                        break;
                    case FingerAction::Up:
                        FingerUp(e.DeviceFinger, false, e.Position, e.Time, TouchPhase::Ended);
                        break;
                    case FingerAction::Cancel:
                        FingerUp(e.DeviceFinger, false, e.Position, e.Time, TouchPhase::Canceled);
                        break;
                }
            } else if constexpr (std::is_same_v<T, KeyChanged>) {
                // Unknown and out-of-range codes must stop here, because the code is used directly
                // as an index into keys.
                if (e.Code == Key::Unknown || e.Code >= Key::Count || e.Repeat) {
                    return;
                }
                ButtonState& key = keys[Index(e.Code)];
                if (e.Down && !key.Held) {
                    key.Held = key.Pressed = true;
                    anyKeyDown = true;
                } else if (!e.Down && key.Held) {
                    key.Held = false;
                    key.Released = true;
                }
            } else if constexpr (std::is_same_v<T, TextTyped>) {
                text += e.Text;
            } else if constexpr (std::is_same_v<T, ScreenChanged>) {
                // Size and density are taken separately, so an event that carries only one of them
                // leaves the other as it was.
                if (e.Width > 0 && e.Height > 0) {
                    screenWidth = e.Width;
                    screenHeight = e.Height;
                }
                if (e.Dpi > 0.0f) {
                    screenDpi = e.Dpi;
                }
            } else if constexpr (std::is_same_v<T, FocusLost>) {
                ReleaseAll(e.Time);
            }
        },
        event);
}

// Finds the finger that is still down for this device id. Lifted and finished ones are skipped
// although they stay in the list, so a new press with the same device id in that frame becomes a
// separate finger.
Input::Finger* Input::FindFinger(std::int64_t device, bool fromMouse) {
    for (Finger& finger : fingers) {
        if (finger.Device == device && finger.FromMouse == fromMouse && !finger.Lifted &&
            !Finished(finger.State.Phase)) {
            return &finger;
        }
    }
    return nullptr;
}

// Ending fingers still count as taken, so two touches of one frame never share an id. With 0 and 2
// in use the result is 1; the loop ends because the list is finite.
int Input::FreeFingerId() const {
    for (int id = 0;; ++id) {
        const bool taken = std::any_of(fingers.begin(), fingers.end(),
                                       [id](const Finger& finger) { return finger.State.FingerId == id; });
        if (!taken) {
            return id;
        }
    }
}

void Input::FingerDown(std::int64_t device, bool fromMouse, Vector2f position, double time) {
    if (FindFinger(device, fromMouse) != nullptr) {
        // A second down without an up (a lost event): the finger simply moves there.
        FingerMove(device, fromMouse, position, time);
        return;
    }
    Finger finger;
    finger.Device = device;
    finger.FromMouse = fromMouse;
    finger.State.FingerId = FreeFingerId();
    finger.State.Phase = TouchPhase::Began;
    finger.State.Position = position;
    finger.State.Time = time;
    finger.State.StartTime = time;
    fingers.push_back(finger);
}

void Input::FingerMove(std::int64_t device, bool fromMouse, Vector2f position, double time) {
    Finger* finger = FindFinger(device, fromMouse);
    if (finger == nullptr) {
        return;
    }
    Touch& state = finger->State;
    // The delta accumulates over the events of a frame: moves from x 10 to 14 and then to 20 give
    // 4 + 6 = 10.
    state.DeltaPosition = state.DeltaPosition + (position - state.Position);
    state.Position = position;
    state.Time = time;
    // Began is kept even if the finger moves in its first frame, so its start stays visible. Once
    // Moved, the phase stays so for the frame, even if the finger returns to where it was.
    if (state.Phase == TouchPhase::Stationary && !(state.DeltaPosition == Vector2f{})) {
        state.Phase = TouchPhase::Moved;
    }
}

void Input::FingerUp(std::int64_t device, bool fromMouse, Vector2f position, double time, TouchPhase phase) {
    Finger* finger = FindFinger(device, fromMouse);
    if (finger == nullptr) {
        return;
    }
    // The up position is applied as a last move, so the final delta is not lost. FingerMove
    // neither adds nor removes fingers, so the pointer found above stays valid.
    FingerMove(device, fromMouse, position, time);
    // A finger still in Began went down this frame; overwriting its phase would hide the start, so
    // the end waits for the next BeginFrame.
    if (finger->State.Phase == TouchPhase::Began) {
        finger->Lifted = true;
        finger->EndPhase = phase;
    } else {
        finger->State.Phase = phase;
    }
}

void Input::ReleaseAll(double time) {
    for (Finger& finger : fingers) {
        // These fingers already have an end recorded, which a cancel must not replace.
        if (finger.Lifted || Finished(finger.State.Phase)) {
            continue;
        }
        finger.State.Time = time;
        if (finger.State.Phase == TouchPhase::Began) {
            finger.Lifted = true;
            finger.EndPhase = TouchPhase::Canceled;
        } else {
            finger.State.Phase = TouchPhase::Canceled;
        }
    }
    // Clearing Held here means that a late up event for the same button or key finds nothing to
    // release and is ignored by Apply.
    for (ButtonState& button : mouse) {
        if (button.Held) {
            button.Held = false;
            button.Released = true;
        }
    }
    for (ButtonState& key : keys) {
        if (key.Held) {
            key.Held = false;
            key.Released = true;
        }
    }
}

}  // namespace Velmor::Engine
