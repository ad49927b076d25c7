/*
 * Plays a whole battle inside the constructor and files each tick's frame, state and written bytes
 * at the same index of three parallel lists.
 */
#include "tests/support/RecordedBattle.h"

#include "simulation/synctest/HeadlessBattle.h"
#include "tests/support/ShippedContent.h"

namespace Velmor::Testing {

RecordedBattle::RecordedBattle(Simulation::InputScript player1, Simulation::InputScript player2,
                               std::int32_t seconds, std::int32_t ticksAfterEnd)
    : Battle(ShippedBattle(seconds)), World(std::make_unique<Game>(*Battle)) {
    std::vector<std::uint8_t> buffer(Simulation::HeadlessBattle::StateBufferSize);
    // Two seconds and the default 150 extra ticks make 2 * 60 + 150 = 270 rounds.
    for (std::int32_t tick = 1; tick <= seconds * 60 + ticksAfterEnd; ++tick) {
        Gameplay::Frame& frame = Frames.emplace_back();
        frame.Time.CurrentTick = tick;
        frame.P1Input = player1.Next(tick);
        frame.P2Input = player2.Next(tick);
        World->Tick(frame);
        States.push_back(World->State());
        // The next tick reuses `buffer`, so the written bytes are copied out at once.
        const auto written = Simulation::HeadlessBattle::Write(States.back(), buffer);
        Bytes.emplace_back(written.begin(), written.end());
    }
}

}  // namespace Velmor::Testing
