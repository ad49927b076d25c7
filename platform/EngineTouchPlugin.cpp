/*
 * Mouse, finger and focus events of the engine become one stream of down, move and up touches in
 * the inherited queue. The constructor hooks OnEvent into the input; OnEvent drops events that do
 * not belong to the touch being followed. Either mouseDown or finger marks that touch, never both,
 * since each is set only while the other is clear. What passes goes through Report, and waits in
 * the queue until ReceiveInput hands it out.
 */
#include "platform/EngineTouchPlugin.h"

#include <cmath>
#include <type_traits>
#include <variant>

#include "engine/Time.h"
#include "engine/input/Input.h"

namespace Velmor::Platform {

EngineTouchPlugin::EngineTouchPlugin(Engine::Input& input, const Engine::Time& time)
    : input(input), time(time) {
    input.SetTouchListener([this](const Engine::InputEvent& event) { OnEvent(event); });
}

EngineTouchPlugin::~EngineTouchPlugin() {
    // The listener captures `this`, so it must be replaced before the object goes away.
    input.SetTouchListener({});
}

std::int64_t EngineTouchPlugin::GetTimeBase() const {
    return static_cast<std::int64_t>(std::floor(time.RealtimeSinceStartup() * 1000.0));
}

void EngineTouchPlugin::Report(std::int32_t type, Engine::Vector2f position, double seconds) {
    last = position;
    // Rounded down just as GetTimeBase rounds: 1.2349 s becomes 1234.
    Queue({type, position.x, position.y, static_cast<std::int64_t>(std::floor(seconds * 1000.0))});
}

void EngineTouchPlugin::OnEvent(const Engine::InputEvent& event) {
    std::visit(
        [this](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, Engine::MouseButtonChanged>) {
                // A press made while a finger is followed leaves mouseDown false, so its later
                // release is dropped as well.
                if (e.Button != Engine::MouseButton::Left || finger) {
                    return;
                }
                if (e.Down && !mouseDown) {
                    mouseDown = true;
                    Report(TouchEvent::Down, e.Position, e.Time);
                } else if (!e.Down && mouseDown) {
                    mouseDown = false;
                    Report(TouchEvent::Up, e.Position, e.Time);
                }
            } else if constexpr (std::is_same_v<T, Engine::MouseMoved>) {
                if (mouseDown) {
                    Report(TouchEvent::Move, e.Position, e.Time);
                }
            } else if constexpr (std::is_same_v<T, Engine::FingerEvent>) {
                if (mouseDown) {
                    return;
                }
                if (e.Action == Engine::FingerAction::Down) {
                    if (!finger) {
                        finger = e.DeviceFinger;
                        Report(TouchEvent::Down, e.Position, e.Time);
                    }
                    return;
                }
                // An empty `finger` equals no id, so this also drops moves and lifts when nothing
                // is followed.
                if (finger != e.DeviceFinger) {
                    return;
                }
                if (e.Action == Engine::FingerAction::Move) {
                    Report(TouchEvent::Move, e.Position, e.Time);
                } else {
                    // Every action besides down and move ends the touch, which frees the plug-in
                    // for the next finger.
                    finger.reset();
                    Report(TouchEvent::Up, e.Position, e.Time);
                }
            } else if constexpr (std::is_same_v<T, Engine::FocusLost>) {
                if (mouseDown || finger) {
                    mouseDown = false;
                    finger.reset();
                    // The lift is placed where the touch was last reported.
                    Report(TouchEvent::Up, last, e.Time);
                }
            }
        },
        event);
}

}  // namespace Velmor::Platform
