#pragma once

#include <cstdint>
#include <vector>

#include "match/input/AndroidInputPlugin.h"
#include "match/input/TouchInput.h"

namespace Velmor {

class AndroidInputManager;

// The phone's touch source: drains the touch plug-in's queue when its input manager takes in
// input, once before each simulated tick, and processes each event with its own time stamp.
class AndroidTouchInput : public TouchInput {
public:
    // Set by the input manager when it is created.
    AndroidInputPlugin* Plugin = nullptr;
    AndroidInputManager* InputManager = nullptr;

    void ProcessInput();
    // One event: `time` in seconds of the plug-in's time base, `position` in screen pixels from the
    // lower left.
    void InputUpdate(double time, Vector2 position, std::int32_t kind);
    bool HasTouch() const { return hasTouch; }

private:
    bool hasTouch = false;
    std::vector<AndroidInputPlugin::JavaInput> javaInputs;
};

}  // namespace Velmor
