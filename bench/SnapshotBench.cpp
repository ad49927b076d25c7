// World tick, snapshot codec, rollback re-simulation and a whole battle. Aims: a tick under
// 5 us, a snapshot write + read under 5 us, a restore + 8 ticks under 50 us, a 60-second
// battle under 25 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/serialization/Deserializer.h"
#include "core/serialization/Serializer.h"
#include "records/BattleData.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/world/Game.h"
#include "tests/support/ShippedContent.h"

using namespace Velmor;
using namespace Velmor::Simulation;

namespace {

std::unique_ptr<BattleData> Battle() {
    return Testing::ShippedBattle(60);
}

// A world 600 ticks into a random battle, with its inputs going on from there.
struct MidBattle {
    static constexpr std::int32_t StartTick = 600;

    std::unique_ptr<BattleData> battle = Battle();
    Game game{*battle};
    InputScript p1 = InputScript::Random(11);
    InputScript p2 = InputScript::Random(12);
    std::int32_t tick = 0;

    MidBattle() {
        while (tick < StartTick) {
            Step();
        }
    }
    Gameplay::Frame Frame() {
        Gameplay::Frame frame;
        frame.Time.CurrentTick = ++tick;
        frame.P1Input = p1.Next(tick);
        frame.P2Input = p2.Next(tick);
        return frame;
    }
    void Step() { game.Tick(Frame()); }
};

// Ticks 600 to 2400 of the battle over and over, so every tick measured is one of a battle still
// being fought (a world that has ended has far less to do).
void WorldTick(benchmark::State& state) {
    MidBattle battle;
    const GameState saved = battle.game.State();
    const InputScript p1 = battle.p1;
    const InputScript p2 = battle.p2;
    Gameplay::GameTime time;
    time.CurrentTick = saved.Tick;
    for (auto _ : state) {
        if (battle.tick == 2400) {
            state.PauseTiming();
            battle.game.SyncState(saved, time);
            battle.p1 = p1;
            battle.p2 = p2;
            battle.tick = MidBattle::StartTick;
            state.ResumeTiming();
        }
        battle.Step();
    }
}
BENCHMARK(WorldTick);

void SnapshotWriteRead(benchmark::State& state) {
    MidBattle battle;
    const GameState snapshot = battle.game.State();
    std::vector<std::uint8_t> buffer(HeadlessBattle::StateBufferSize);
    GameState read;
    for (auto _ : state) {
        Serialization::Serializer writer(buffer);
        snapshot.Serialize(writer);
        Serialization::Deserializer reader(std::span<const std::uint8_t>(buffer).first(writer.Size()));
        read.Deserialize(reader);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(SnapshotWriteRead);

void RestoreAndEightTicks(benchmark::State& state) {
    MidBattle battle;
    const GameState saved = battle.game.State();
    std::vector<Gameplay::Frame> frames;
    for (int i = 0; i < 8; ++i) {
        frames.push_back(battle.Frame());
    }
    Gameplay::GameTime time;
    time.CurrentTick = saved.Tick;
    for (auto _ : state) {
        battle.game.SyncState(saved, time);
        for (const Gameplay::Frame& frame : frames) {
            battle.game.Tick(frame);
        }
    }
}
BENCHMARK(RestoreAndEightTicks)->Unit(benchmark::kMicrosecond);

void WholeBattle(benchmark::State& state) {
    const auto battle = Battle();
    for (auto _ : state) {
        HeadlessBattle run(*battle, InputScript::Random(5), InputScript::Random(6));
        benchmark::DoNotOptimize(run.Run(3600));
    }
}
BENCHMARK(WholeBattle)->Unit(benchmark::kMillisecond);

}  // namespace
