#pragma once

union SDL_Event;

namespace Velmor::Engine {

class SdlWindow;

// Dear ImGui over the window, for the developer debug panel: components call ImGui inside their
// OnImmediateGui hook and the panel is drawn over the frame.
class ImGuiLayer {
public:
    explicit ImGuiLayer(SdlWindow& window);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // True when ImGui takes the event (the pointer is over a panel, a panel field has the keyboard).
    bool ProcessEvent(const SDL_Event& event);
    void BeginFrame();
    void EndFrame();
    bool InFrame() const { return inFrame; }

private:
    bool inFrame = false;
};

}  // namespace Velmor::Engine
