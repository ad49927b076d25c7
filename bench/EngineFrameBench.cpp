/*
 * Measures one engine frame under a steady load: a thousand objects, each with a component updated
 * every frame and a task that stays suspended. Creating them is not timed.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/HeadlessRunner.h"

namespace {

using namespace Velmor::Engine;

struct Spinner : Component {
    float angle = 0.0f;
    void OnFrame() override { angle += 0.5f; }
};

Task Waiting() {
    for (;;) {
        // Long enough to keep the tasks pending, so a frame pays for holding them rather than
        // resuming them.
        co_await WaitSeconds(1000.0);
    }
}

// One frame with 1,000 components that have an OnFrame and 1,000 tasks waiting on time.
void EngineFrame(benchmark::State& state) {
    HeadlessRunner runner(HostOptions{{}, std::filesystem::temp_directory_path() / "velmor-bench", nullptr});
    Host& host = runner.GetHost();
    for (int i = 0; i < 1000; ++i) {
        auto& spinner = host.CreateObject("spinner").AddComponent<Spinner>();
        spinner.StartTask(Waiting());
    }
    // One untimed frame first, so that work done only in the first frame stays out of the result.
    runner.Step();
    for (auto _ : state) {
        runner.Step();
    }
}
BENCHMARK(EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
