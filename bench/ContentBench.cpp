#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "core/Log.h"
#include "simulation/content/ContentValidator.h"
#include "simulation/content/FileData.h"

namespace {

// Goal: loading and validating the whole shipped set stays under 20 ms. Run from the
// repository root, or point VELMOR_SOURCE_DIR at it.
std::string ContentRoot() {
    const char* source = std::getenv("VELMOR_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/Assets/Multiplayer/Resources/";
}

void BM_LoadContent(benchmark::State& state) {
    const std::string root = ContentRoot();
    Velmor::Log::SetMinimumLevel(Velmor::LogLevel::Warning);
    for (auto _ : state) {
        Velmor::GameDataHolder holder = Velmor::FileData::ReadData(root);
        Velmor::ContentValidator::Validate(holder);
        benchmark::DoNotOptimize(holder);
    }
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond);

void BM_SampleTimeline(benchmark::State& state) {
    Velmor::GameDataHolder holder = Velmor::FileData::ReadData(ContentRoot());
    const Velmor::ActionData& attack =
        std::as_const(holder).GetActionData(Velmor::PlayerWeapon::Axe, Velmor::PlayerAction::Attack1);
    Velmor::StateAtTick sample;
    sample.Reserve();
    std::int32_t tick = 0;
    for (auto _ : state) {
        attack.StateAtTick(tick, sample);
        benchmark::DoNotOptimize(&sample);
        tick = (tick + 1) % attack.Length;
    }
}
BENCHMARK(BM_SampleTimeline);

}  // namespace
