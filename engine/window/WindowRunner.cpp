/*
 * Builds the window, devices, optional debug panel, backend and host in the order they depend on
 * each other, then steps the host frame by frame. The backend and host receive plain references
 * and pointers to what the runner owns, so those objects must stay alive until the host is gone.
 * Run adds pacing and timing statistics around each host step, while Step does neither.
 */
#include "engine/window/WindowRunner.h"

#include <chrono>
#include <thread>

#include "engine/audio/IAudioDevice.h"
#include "engine/media/OpenAlAudioDevice.h"
#include "engine/window/GlGraphicsDevice.h"
#include "engine/window/ImGuiLayer.h"
#include "engine/window/WindowBackend.h"

namespace Velmor::Engine {

WindowRunner::WindowRunner(WindowRunnerOptions givenOptions) : options(std::move(givenOptions)) {
    window = std::make_unique<SdlWindow>(options.Window);
    graphics = std::make_unique<GlGraphicsDevice>();
    audio = OpenAlAudioDevice::Open();
    if (options.DebugPanel) {
        debugPanel = std::make_unique<ImGuiLayer>(*window);
    }
    // Without the debug panel, get() gives null, which the backend accepts and checks for.
    backend = std::make_unique<WindowBackend>(*window, *graphics, debugPanel.get());
    HostOptions hostOptions = options.Host;
    hostOptions.Backend = backend.get();
    hostOptions.Graphics = graphics.get();
    hostOptions.Audio = audio.get();
    host = std::make_unique<Host>(hostOptions);
    host->ImmediateGuiEnabled = options.DebugPanel;
}

// The other members follow in reverse order of declaration: backend, panel, audio, graphics and
// finally the window.
WindowRunner::~WindowRunner() {
    // Components may hold sources and meshes: they go before the devices.
    host.reset();
}

void WindowRunner::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        host->Step();
    }
}

void WindowRunner::RequestQuit() {
    backend->RequestQuit();
}

bool WindowRunner::QuitRequested() const {
    return backend->QuitRequested();
}

void WindowRunner::Run(const std::function<bool()>& keepGoing) {
    using Clock = std::chrono::steady_clock;
    // A target of zero or below turns pacing off, which also avoids dividing by zero.
    const bool paced = options.TargetFramesPerSecond > 0.0;
    const auto period = paced ? std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(1.0 / options.TargetFramesPerSecond))
                              : Clock::duration::zero();
    auto deadline = Clock::now();
    auto lastStart = Clock::now();
    while (!QuitRequested() && (!keepGoing || keepGoing())) {
        const auto start = Clock::now();
        host->Step();
        const auto end = Clock::now();
        // The first figure is the time spent in the step, the second the time from one frame's
        // start to the next, including any sleep. The first frame has no predecessor, so its
        // interval counts from just before the loop.
        statistics.Add(std::chrono::duration<double>(end - start).count(),
                       std::chrono::duration<double>(start - lastStart).count());
        lastStart = start;
        if (!paced) {
            continue;
        }
        deadline += period;
        // A frame that ran long is not made up for with a burst of short ones.
        if (deadline < end - period) {
            // At 60 frames a second the period is about 16.7 ms. A first frame of 20 ms is 3.3 ms
            // late, so the deadline stands and the next wait is shorter; one of 50 ms is over a
            // period late, so the schedule restarts from its end.
            deadline = end;
        }
        std::this_thread::sleep_until(deadline);
    }
}

}  // namespace Velmor::Engine
