// The match driver's work in one frame. Aims: a frame that restores a server state and simulates 8
// ticks again under 0.2 ms; the frames of a whole online battle over loopback at 20 % loss under
// 0.2 ms each on average (CPU time of the main thread).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/MainThreadQueue.h"
#include "match/connection/EndPoint.h"
#include "match/driver/ClientGame.h"
#include "records/BattleData.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/world/Game.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/ScriptedInputManager.h"
#include "tests/support/SettableClock.h"
#include "tests/support/ShippedContent.h"
#include "tools/battle/MatchRun.h"

using namespace Velmor;

namespace {

std::int64_t TickStart(std::int32_t tick) {
    return (static_cast<std::int64_t>(tick) * 1000 + 59) / 60;
}

// A frame that finds the server's state of 8 ticks ago: restore, 8 ticks again, no new tick.
void DriverFrameRestoringEightTicksBack(benchmark::State& state) {
    constexpr std::int32_t At = 608;
    Testing::SettableClock clock;
    Testing::ScopedClock installed(clock);
    Engine::MainThreadQueue queue;
    EndPoint none;
    none.IPAddress = EndPoint::LoopbackAddress;
    Gameplay::ClientGame driver(none, 1, "session", nullptr, nullptr, queue);
    auto connection = std::make_shared<Testing::ScriptedConnection>();
    driver.Connection = connection;
    driver.ConnectionFailed = false;
    const std::shared_ptr<const BattleData> battle = Testing::ShippedBattle(60);
    driver.Setup(battle);
    const std::int64_t start = clock.time();
    driver.ServerGameReady(start, Game(*battle).State());
    Simulation::InputScript local = Simulation::InputScript::Random(11);
    Testing::ScriptedInputManager input([&](std::int32_t tick) { return local.Next(tick); });
    driver.IInputManager = &input;
    Simulation::InputScript rival = Simulation::InputScript::Random(12);
    std::vector<GameInput> rivalInputs;
    GameState eightBack;
    for (std::int32_t tick = 0; tick <= At; ++tick) {
        rivalInputs.push_back(rival.Next(tick));
        clock.Set(start + TickStart(tick));
        driver.Next();
        if (tick == At - 8) {
            eightBack = driver.game->State();
        }
    }
    const std::vector<GameInput> ahead(rivalInputs.end() - 8, rivalInputs.end());
    for (auto _ : state) {
        state.PauseTiming();
        // The receive thread's part: read off the wire and queued.
        connection->Deliver(eightBack, ahead);
        state.ResumeTiming();
        driver.Next();
    }
    state.counters["resimulated_ticks_per_frame"] =
        static_cast<double>(driver.Counts.ResimulatedTicks) / static_cast<double>(driver.Counts.Rollbacks);
}
BENCHMARK(DriverFrameRestoringEightTicksBack)->Unit(benchmark::kMicrosecond);

// A 10-second battle against the loopback game server over real UDP at 20 % loss each way, in
// real time: the time reported is the driver's mean CPU time in one frame.
void OnlineBattleFrameAtTwentyPercentLoss(benchmark::State& state) {
    const std::shared_ptr<const BattleData> battle = Testing::ShippedBattle(10);
    Tools::FighterSpec random;
    Tools::MatchLink link;
    link.Loss = 0.2;
    for (auto _ : state) {
        const Tools::MatchReport report = Tools::PlayOnline(battle, random, random, 7, link);
        state.SetIterationTime(report.MeanFrameMicros / 1e6);
        state.counters["max_frame_us"] = report.MaxFrameMicros;
        state.counters["frames"] = static_cast<double>(report.Frames);
        state.counters["rollbacks"] = static_cast<double>(report.Counts.Rollbacks);
        state.counters["resimulated_ticks"] = static_cast<double>(report.Counts.ResimulatedTicks);
        state.counters["ended"] = report.Ended ? 1.0 : 0.0;
    }
}
BENCHMARK(OnlineBattleFrameAtTwentyPercentLoss)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
