/*
 * Times two uses of the shipped content: reading and validating the full set from disk, and
 * sampling one attack's timeline tick by tick. Both prepare their inputs before the timed loop.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/Log.h"
#include "simulation/content/ContentValidator.h"
#include "simulation/contentfiles/FileData.h"
#include "tests/support/ShippedContent.h"

namespace {

// Goal: loading and validating the whole shipped set stays under 20 ms.
void BM_LoadContent(benchmark::State& state) {
    const std::string root = Velmor::Testing::ShippedRoot();
    // Raised before the loop so that lower-level log lines do not add to the measured time.
    Velmor::Log::SetMinimumLevel(Velmor::LogLevel::Warning);
    for (auto _ : state) {
        Velmor::GameDataHolder holder = Velmor::FileData::ReadData(root);
        Velmor::ContentValidator::Validate(holder);
        benchmark::DoNotOptimize(holder);
    }
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond);

void BM_SampleTimeline(benchmark::State& state) {
    const Velmor::ActionData& attack = Velmor::Testing::ShippedContent()->GetActionData(
        Velmor::PlayerWeapon::Axe, Velmor::PlayerAction::Attack1);
    Velmor::StateAtTick sample;
    // Done once here, and the same sample is reused, so this call stays out of the timing.
    sample.Reserve();
    std::int32_t tick = 0;
    for (auto _ : state) {
        attack.StateAtTick(tick, sample);
        benchmark::DoNotOptimize(&sample);
        // Wraps at Length, so the ticks asked for run from 0 to Length - 1 and then start over.
        tick = (tick + 1) % attack.Length;
    }
}
BENCHMARK(BM_SampleTimeline);

}  // namespace
