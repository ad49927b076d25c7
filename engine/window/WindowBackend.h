#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/FrameBackend.h"
#include "engine/graphics/ImageData.h"

namespace Velmor::Engine {

class GlGraphicsDevice;
class ImGuiLayer;
class SdlWindow;

// The window's part of every frame: SDL events into the host's input, focus and pause; the draw list
// through OpenGL; the debug panel; screenshots; swapping buffers.
class WindowBackend final : public IFrameBackend {
public:
    WindowBackend(SdlWindow& window, GlGraphicsDevice& graphics, ImGuiLayer* debugPanel);

    void PollEvents(Host& host) override;
    void Render(Host& host) override;
    void BeginImmediateGui() override;
    void EndImmediateGui() override;
    void Present(Host& host) override;

    // The window was asked to close.
    bool QuitRequested() const { return quitRequested; }
    void RequestQuit() { quitRequested = true; }
    // Called with the next frame as drawn (debug panel included), before it is shown.
    void RequestScreenshot(std::function<void(const ImageData&)> done);

private:
    void ReportScreen(Host& host);

    SdlWindow& window;
    GlGraphicsDevice& graphics;
    ImGuiLayer* debugPanel;
    bool quitRequested = false;
    bool minimized = false;
    bool screenReported = false;
    std::vector<std::function<void(const ImageData&)>> screenshots;
};

}  // namespace Velmor::Engine
