#pragma once

#include <cstdint>
#include <vector>

#include "core/RandomGenerator.h"
#include "core/gameplay/GameInput.h"

namespace Velmor::Simulation {

// A fighter's input stream for headless battles: either seeded random play or a fixed script
// that goes through every move kind (walks, the four dashes and the grab, light, heavy and
// ranged chains, the guard). Asked once per tick, in tick order, outside the world's tick.
class InputScript {
public:
    static InputScript Random(std::uint64_t seed);
    // `phase` shifts where in the script the fighter starts, so two scripted fighters differ.
    static InputScript Scripted(std::int32_t phase = 0);
    // Plays back inputs recorded from another battle, one per tick from the battle's first
    // tick; past the end, inputs are not present.
    static InputScript Recorded(std::vector<GameInput> inputs, std::int32_t firstTick);

    GameInput Next(std::int32_t tick);

private:
    struct Step {
        std::int32_t Ticks = 1;
        GameInput Input;
    };

    InputScript() = default;
    GameInput NextRandom();
    GameInput NextScripted();

    bool random = false;
    // Recorded play.
    bool recorded = false;
    std::vector<GameInput> inputs;
    std::int32_t firstTick = 0;
    RandomGenerator generator{0};
    // Random play: the held stick and guard and how long they last.
    Vector2 stick;
    std::int32_t stickTicksLeft = 0;
    bool hold = false;
    std::int32_t holdTicksLeft = 0;
    // Scripted play.
    std::vector<Step> steps;
    std::size_t step = 0;
    std::int32_t stepTick = 0;
};

}  // namespace Velmor::Simulation
