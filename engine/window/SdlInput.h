#pragma once

#include "engine/input/Key.h"

union SDL_Event;

namespace Velmor::Engine {

class Input;

// SDL's input events as the engine's: the mouse (not the mouse SDL makes up from touches, which the
// touch events already report), touch fingers in window pixels, keys by their place, typed text.
class SdlInput {
public:
    // Queues the event in input; false for an event that is not input. time is the event's time on the
    // engine's unscaled clock.
    static bool Feed(const SDL_Event& event, int windowWidth, int windowHeight, double time, Input& input);
    static Key KeyFor(int scancode);
};

}  // namespace Velmor::Engine
