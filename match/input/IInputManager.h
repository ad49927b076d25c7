#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/gameplay/GameInput.h"

namespace Velmor {

// The local player's input source during a battle, as the match driver sees it: asked once
// per simulated tick, after ProcessInput, for that tick's input.
class IInputManager {
public:
    virtual ~IInputManager() = default;

    virtual GameInput GetInput(std::int32_t tick) = 0;
    // Whether an input may be read again for catch-up ticks without repeating one-shot actions
    // (an attack, a dash): a source that places each gesture on its own tick is.
    virtual bool Reliable() const = 0;
    // How many ticks late the source places what the player did; the driver sends that much
    // less ahead.
    virtual std::int32_t InputLag() const = 0;
    virtual void SetInputLag(std::int32_t lag) = 0;
    virtual const std::vector<std::string>& GetLog() const = 0;
    virtual void ClearLog() = 0;
    // Takes in what the player did since the last call; before every tick's GetInput.
    virtual void ProcessInput() = 0;
};

}  // namespace Velmor
