#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "match/input/IInputManager.h"

namespace Velmor::Gameplay {

// The local player's input source while a replay plays back: each frame it is handed the frame's
// recorded inputs, reliability and lag, and gives them to the match driver exactly as the live
// source gave them, so the driver stamps, clears and applies them as it did while recording.
class ReplayInputManager : public IInputManager {
public:
    // Takes the recorded frame's values; the previous frame's inputs are gone.
    void Setup(bool reliable, std::int32_t inputLag, std::vector<GameInput> inputs);

    // The first recorded input for the tick; for a tick without one, an input stamped with the
    // tick and not present.
    GameInput GetInput(std::int32_t tick) override;
    bool Reliable() const override { return reliable; }
    std::int32_t InputLag() const override { return inputLag; }
    // The recorded lag stands: the driver must stamp as it did then.
    void SetInputLag(std::int32_t) override {}
    const std::vector<std::string>& GetLog() const override { return dummyLog; }
    void ClearLog() override {}
    void ProcessInput() override {}

private:
    bool reliable = false;
    std::int32_t inputLag = 0;
    std::vector<GameInput> inputs;
    const std::vector<std::string> dummyLog{};
};

}  // namespace Velmor::Gameplay
