#pragma once

#include <cstdint>
#include <optional>

#include "engine/input/InputEvent.h"
#include "platform/TouchPlugin.h"

namespace Velmor::Engine {
class Input;
class Time;
}  // namespace Velmor::Engine

namespace Velmor::Platform {

// The touch plug-in on the desktop: it listens to the engine's input events of the game window
// and queues one finger's touches with the time each happened. The left mouse button is that
// finger on a machine without a touch screen; otherwise the first finger down is followed until
// it lifts. A cancelled touch or a lost focus reports the finger as lifted, so no touch stays
// down for ever.
class EngineTouchPlugin : public QueuedTouchPlugin {
public:
    EngineTouchPlugin(Engine::Input& input, const Engine::Time& time);
    ~EngineTouchPlugin() override;
    EngineTouchPlugin(const EngineTouchPlugin&) = delete;
    EngineTouchPlugin& operator=(const EngineTouchPlugin&) = delete;

    std::int64_t GetTimeBase() const override;

private:
    void OnEvent(const Engine::InputEvent& event);
    void Report(std::int32_t type, Engine::Vector2f position, double seconds);

    Engine::Input& input;
    const Engine::Time& time;
    // The device finger followed; the mouse when it is the finger.
    std::optional<std::int64_t> finger;
    bool mouseDown = false;
    Engine::Vector2f last;
};

}  // namespace Velmor::Platform
