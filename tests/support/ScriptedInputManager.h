#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "match/input/IInputManager.h"

namespace Velmor::Testing {

// The local player's input source, played from a function of the tick: stands in for the touch
// input managers wherever the match driver runs without a person.
class ScriptedInputManager : public IInputManager {
public:
    using Script = std::function<GameInput(std::int32_t tick)>;

    explicit ScriptedInputManager(Script script = {}, bool reliable = true, std::int32_t lag = 0)
        : script(std::move(script)), reliable(reliable), lag(lag) {}

    // The input for `tick`, stamped with it; not present without a script.
    GameInput GetInput(std::int32_t tick) override {
        GameInput input = script ? script(tick) : GameInput{};
        input.Tick = tick;
        Asked.push_back(tick);
        return input;
    }
    bool Reliable() const override { return reliable; }
    std::int32_t InputLag() const override { return lag; }
    void SetInputLag(std::int32_t inputLag) override { lag = inputLag; }
    const std::vector<std::string>& GetLog() const override { return log; }
    void ClearLog() override { log.clear(); }
    void ProcessInput() override { ++Processed; }

    void AddLogLine(std::string line) { log.push_back(std::move(line)); }

    // The ticks asked for, in order, and how often ProcessInput ran.
    std::vector<std::int32_t> Asked;
    int Processed = 0;

private:
    Script script;
    bool reliable;
    std::int32_t lag;
    std::vector<std::string> log;
};

}  // namespace Velmor::Testing
