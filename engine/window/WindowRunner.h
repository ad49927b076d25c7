#pragma once

#include <functional>
#include <memory>

#include "engine/Host.h"
#include "engine/window/FrameStatistics.h"
#include "engine/window/SdlWindow.h"

namespace Velmor::Engine {

class GlGraphicsDevice;
class IAudioDevice;
class ImGuiLayer;
class WindowBackend;

struct WindowRunnerOptions {
    WindowOptions Window;
    // Folders and clock; the backend fields are filled by the runner.
    HostOptions Host;
    // Frames a second the loop keeps to when vsync does not (0: as fast as it can).
    double TargetFramesPerSecond = 60.0;
    // With Dear ImGui for the developer debug panel: the OnImmediateGui hooks run (the host's
    // ImmediateGuiEnabled), and may call ImGui. Without it they must stay off.
    bool DebugPanel = false;
};

// Runs the engine in a desktop window: the window and GL context, the GL graphics device, the sound
// card (or the null device), the debug panel and a host wired to them, and a frame loop paced to the
// target rate.
class WindowRunner {
public:
    // Throws std::runtime_error when no window or OpenGL 3.3 context can be made.
    explicit WindowRunner(WindowRunnerOptions options = {});
    ~WindowRunner();
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    Host& GetHost() { return *host; }
    SdlWindow& Window() { return *window; }
    GlGraphicsDevice& Graphics() { return *graphics; }
    WindowBackend& Backend() { return *backend; }

    // One frame, without waiting for the next frame's time.
    void Step(int frames = 1);
    // Frames until the window is closed, RequestQuit is called or keepGoing says no.
    void Run(const std::function<bool()>& keepGoing = {});
    void RequestQuit();
    bool QuitRequested() const;
    const FrameStatistics& Statistics() const { return statistics; }

private:
    WindowRunnerOptions options;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlGraphicsDevice> graphics;
    std::unique_ptr<IAudioDevice> audio;
    std::unique_ptr<ImGuiLayer> debugPanel;
    std::unique_ptr<WindowBackend> backend;
    std::unique_ptr<Host> host;
    FrameStatistics statistics;
};

}  // namespace Velmor::Engine
