#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/gameplay/GameTime.h"
#include "engine/HeadlessRunner.h"
#include "engine/SceneObject.h"
#include "match/input/AndroidInputManager.h"
#include "match/input/AndroidInputPlugin.h"
#include "match/input/InputScreen.h"
#include "platform/ScriptedTouchPlugin.h"

namespace {

using namespace Velmor;

struct GesturesOn : IGestureSetting {
    bool ControlWithGestures() const override { return true; }
};

// One simulated tick of the phone's input: the touches due drained through the recognizer and
// every processor, then the tick's input read. A finger is down or moving on every tick of the
// stream.
constexpr std::int32_t Ticks = 1 << 16;

void TouchPluginTick(benchmark::State& state) {
    Engine::HeadlessRunner runner(
        Engine::HostOptions{{}, std::filesystem::temp_directory_path() / "velmor-bench", nullptr});
    std::vector<Platform::TouchEvent> stream;
    for (std::int32_t tick = 0; tick < Ticks; ++tick) {
        const std::int32_t type = tick % 30 == 0    ? Platform::TouchEvent::Down
                                  : tick % 30 == 29 ? Platform::TouchEvent::Up
                                                    : Platform::TouchEvent::Move;
        stream.push_back({type, 400.0f + static_cast<float>(tick % 30) * 5.0f, 300.0f, tick * 1000LL / 60});
    }
    std::int64_t now = 0;
    AndroidInputPlugin bridge(
        std::make_unique<Platform::ScriptedTouchPlugin>(std::move(stream), [&] { return now; }));
    GesturesOn gestures;
    InputScreen::Services services;
    services.GestureSetting = &gestures;
    InputScreen& screen = InputScreen::Build(runner.GetHost().CreateObject("Battle"), services);
    screen.TouchPluginManager().Plugin = &bridge;
    auto& manager = static_cast<AndroidInputManager&>(screen.Select(true));
    manager.Initialize("Player", 0.0);
    runner.Step();
    std::int32_t tick = 0;
    for (auto _ : state) {
        now = tick * 1000LL / 60;
        manager.ProcessInput();
        benchmark::DoNotOptimize(manager.GetInput(tick));
        ++tick;
    }
}
// As many ticks as the stream has.
BENCHMARK(TouchPluginTick)->Iterations(Ticks)->Unit(benchmark::kMicrosecond);

}  // namespace
