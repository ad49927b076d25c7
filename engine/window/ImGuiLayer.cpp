/*
 * Runs one Dear ImGui context on the window's OpenGL context and routes SDL events into it. Each
 * frame goes from BeginFrame through the panel's ImGui calls to EndFrame, which draws over what is
 * already in the framebuffer, so it belongs after the scene and before the buffer swap. The
 * inFrame flag ties the two calls together.
 */
#include "engine/window/ImGuiLayer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <stdexcept>

#include "engine/window/SdlWindow.h"

namespace Velmor::Engine {

ImGuiLayer::ImGuiLayer(SdlWindow& window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the panel's layout is written next to the program.
    io.IniFilename = nullptr;
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.GlContext()) ||
        !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui::DestroyContext();
        throw std::runtime_error("the debug panel cannot start");
    }
}

ImGuiLayer::~ImGuiLayer() {
    // An open frame is ended without drawing, then the backends shut down while the context they
    // store their state in still exists.
    if (inFrame) {
        ImGui::EndFrame();
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool ImGuiLayer::ProcessEvent(const SDL_Event& event) {
    // ImGui sees every event first; the capture flags tested below were worked out by the latest
    // NewFrame.
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

void ImGuiLayer::BeginFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    inFrame = true;
}

void ImGuiLayer::EndFrame() {
    // Without a matching BeginFrame there is nothing to draw, so a stray call does nothing.
    if (!inFrame) {
        return;
    }
    // A hook that failed half-way left windows open; close them rather than lose the panel.
    ImGui::ErrorCheckEndFrameRecover(nullptr);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    inFrame = false;
}

}  // namespace Velmor::Engine
