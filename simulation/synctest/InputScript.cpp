/*
 * Produces one fighter input per call from a seeded generator, a looping list of steps or a
 * recording. The factories choose the source; Next picks the branch for it and stamps the tick.
 * The random and scripted sources move on with each call whatever tick is passed, so asking twice
 * for one tick shifts all that follows. A recording is looked up by tick and can be asked again.
 */
#include "simulation/synctest/InputScript.h"

namespace Velmor::Simulation {

namespace {

GameInput Present(Vector2 stick = Vector2::Zero()) {
    GameInput input;
    input.Present = true;
    input.Axis2D = stick;
    return input;
}

// The flag is set in this one input; the script follows it with inputs that lack it, so a press
// lasts a single tick.
GameInput Press(Vector2 stick, bool GameInput::*button) {
    GameInput input = Present(stick);
    input.*button = true;
    return input;
}

GameInput Dash(PlayerAction direction) {
    GameInput input = Present();
    input.MoveAction = direction;
    return input;
}

}  // namespace

InputScript InputScript::Random(std::uint64_t seed) {
    InputScript script;
    script.random = true;
    script.generator.Seed(seed);
    return script;
}

InputScript InputScript::Scripted(std::int32_t phase) {
    InputScript script;
    const Vector2 forward{0.0f, 1.0f};
    auto& s = script.steps;
    const auto add = [&s](std::int32_t ticks, GameInput input) { s.push_back({ticks, input}); };
    // Close in, then a light chain.
    add(50, Present(forward));
    for (int i = 0; i < 3; ++i) {
        add(1, Press(forward, &GameInput::AttackLeft));
        add(14, Present(forward));
    }
    // A heavy chain.
    add(20, Present(forward));
    for (int i = 0; i < 3; ++i) {
        add(1, Press(forward, &GameInput::AttackRight));
        add(20, Present(forward));
    }
    // Side steps and back off, then fire.
    add(25, Present({1.0f, 0.0f}));
    add(1, Dash(PlayerAction::DashLeft));
    add(20, Present());
    add(1, Dash(PlayerAction::DashRight));
    add(20, Present());
    add(1, Dash(PlayerAction::DashBackward));
    add(25, Present({-0.7f, -0.7f}));
    add(1, Press(Vector2::Zero(), &GameInput::AttackRanged));
    add(40, Present());
    add(1, Press(Vector2::Zero(), &GameInput::AttackRanged));
    add(30, Present({0.7f, 0.7f}));
    // Guard, then close in and grab.
    GameInput guard = Present();
    guard.Hold = true;
    add(45, guard);
    add(40, Present(forward));
    add(1, Dash(PlayerAction::DashForward));
    add(40, Present());
    add(1, Dash(PlayerAction::DashForward));
    add(30, Present({-1.0f, 0.0f}));
    // The phase counts steps, not ticks. The list has 31 steps lasting 500 ticks, so phase 8
    // starts at the first AttackRight press and 33 wraps round to step 2.
    script.step = static_cast<std::size_t>(phase) % s.size();
    return script;
}

InputScript InputScript::Recorded(std::vector<GameInput> inputs, std::int32_t firstTick) {
    InputScript script;
    script.recorded = true;
    script.inputs = std::move(inputs);
    script.firstTick = firstTick;
    return script;
}

GameInput InputScript::Next(std::int32_t tick) {
    if (recorded) {
        // Widened first so that the subtraction can't overflow. With firstTick 1, tick 3 reads
        // inputs[2].
        const std::int64_t index = static_cast<std::int64_t>(tick) - firstTick;
        GameInput input;
        if (index >= 0 && index < static_cast<std::int64_t>(inputs.size())) {
            input = inputs[static_cast<std::size_t>(index)];
        }
        input.Tick = tick;
        return input;
    }
    GameInput input = random ? NextRandom() : NextScripted();
    input.Tick = tick;
    return input;
}

GameInput InputScript::NextScripted() {
    const Step& current = steps[step];
    const GameInput input = current.Input;
    // A step of 1 tick is given once, one of 50 fifty times; after the last step the script starts
    // over.
    if (++stepTick >= current.Ticks) {
        stepTick = 0;
        step = (step + 1) % steps.size();
    }
    return input;
}

GameInput InputScript::NextRandom() {
    if (stickTicksLeft <= 0) {
        const std::int32_t kind = generator.Range(0, 10);
        if (kind < 5) {
            // Mostly towards the rival, so the fighters meet.
            stick = {generator.Range(-0.5f, 0.5f), 1.0f};
        } else if (kind < 7) {
            stick = Vector2::Zero();
        } else {
            // Draws inside braces are evaluated left to right, so a seed gives the same x and y
            // with every compiler; function arguments would not promise that order.
            stick = {generator.Range(-1.0f, 1.0f), generator.Range(-1.0f, 1.0f)};
        }
        stickTicksLeft = generator.Range(8, 60);
    }
    // The tick that draws counts too: a draw of 8 holds the stick for 8 calls and the ninth draws
    // anew. The guard below works the same way.
    --stickTicksLeft;
    if (holdTicksLeft <= 0) {
        hold = generator.Range(0, 6) == 0;
        holdTicksLeft = generator.Range(10, 50);
    }
    --holdTicksLeft;

    GameInput input = Present(stick);
    input.Hold = hold;
    // Drawn afresh each tick and not kept, so a press lasts one tick and can fall while the guard
    // is held.
    if (generator.Range(0, 100) < 8) {
        const std::int32_t press = generator.Range(0, 20);
        if (press < 8) {
            input.AttackLeft = true;
        } else if (press < 13) {
            input.AttackRight = true;
        } else if (press < 15) {
            input.AttackRanged = true;
        } else {
            // DashForward near the rival is a grab.
            static constexpr PlayerAction dashes[] = {PlayerAction::DashForward, PlayerAction::DashForward,
                                                      PlayerAction::DashBackward, PlayerAction::DashLeft,
                                                      PlayerAction::DashRight};
            // DashForward is listed twice to come up more often. The index fits the five entries
            // only as long as Range leaves out its upper bound.
            input.MoveAction = dashes[generator.Range(0, 5)];
        }
    }
    return input;
}

}  // namespace Velmor::Simulation
