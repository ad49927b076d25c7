/*
 * Turns SDL's event queue into engine input, focus and pause calls, and puts each frame on screen.
 * PollEvents deals with quit, pause and window events itself, then offers the rest to the debug
 * panel before SdlInput sees them. Render draws the host's draw list at the current drawable size,
 * the immediate GUI pair brackets the panel's frame, and Present serves waiting screenshots before
 * swapping. The window and graphics device are held by reference, so both must outlive this
 * object; the panel may be null.
 */
#include "engine/window/WindowBackend.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Guarded.h"
#include "engine/Host.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/window/GlGraphicsDevice.h"
#include "engine/window/ImGuiLayer.h"
#include "engine/window/SdlInput.h"
#include "engine/window/SdlWindow.h"

namespace Velmor::Engine {

WindowBackend::WindowBackend(SdlWindow& window, GlGraphicsDevice& graphics, ImGuiLayer* debugPanel)
    : window(window), graphics(graphics), debugPanel(debugPanel) {}

void WindowBackend::ReportScreen(Host& host) {
    int width = 0;
    int height = 0;
    window.DrawableSize(width, height);
    host.GetInput().Inject(ScreenChanged{width, height, window.Dpi()});
}

void WindowBackend::PollEvents(Host& host) {
    // The screen is reported once before the first event is read, so input has a size even if the
    // window is never resized.
    if (!screenReported) {
        ReportScreen(host);
        screenReported = true;
    }
    Input& input = host.GetInput();
    // The engine clock and SDL's ticks are read side by side, once per poll, so the age of an
    // event on one clock can be subtracted from the other.
    const double now = host.GetTime().RealtimeSinceStartup();
    const Uint32 ticks = SDL_GetTicks();
    int width = 0;
    int height = 0;
    // Window units, not the drawable pixels ReportScreen sends; the two can differ on high-DPI
    // displays.
    SDL_GetWindowSize(window.Handle(), &width, &height);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            quitRequested = true;
            continue;
        }
        if (event.type == SDL_APP_WILLENTERBACKGROUND || event.type == SDL_APP_DIDENTERFOREGROUND) {
            host.SetPaused(event.type == SDL_APP_WILLENTERBACKGROUND);
            continue;
        }
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    host.SetFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input.Inject(FocusLost{now});
                    host.SetFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized = true;
                    host.SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    // Only a window that was minimized is resumed here. Maximizing a window that
                    // was already visible must not lift a pause set for another reason.
                    if (minimized) {
                        minimized = false;
                        host.SetPaused(false);
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    ReportScreen(host);
                    // Events later in the same batch need the new size, not the one read before
                    // the loop.
                    SDL_GetWindowSize(window.Handle(), &width, &height);
                    break;
                case SDL_WINDOWEVENT_ENTER:
                    input.Inject(MousePresence{true});
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    input.Inject(MousePresence{false});
                    break;
                default:
                    break;
            }
            continue;
        }
        // An event the panel claims goes no further, so typing or clicking in it does not also
        // reach the game.
        if (debugPanel != nullptr && host.ImmediateGuiEnabled && debugPanel->ProcessEvent(event)) {
            continue;
        }
        // SDL stamps events in milliseconds since it started; the engine wants its own clock.
        const double age = static_cast<double>(ticks - std::min(ticks, event.common.timestamp)) / 1000.0;
        SdlInput::Feed(event, width, height, now - age, input);
    }
}

void WindowBackend::Render(Host& host) {
    int width = 0;
    int height = 0;
    window.DrawableSize(width, height);
    graphics.Render(host.Draw(), width, height);
}

void WindowBackend::BeginImmediateGui() {
    if (debugPanel != nullptr) {
        debugPanel->BeginFrame();
    }
}

void WindowBackend::EndImmediateGui() {
    if (debugPanel != nullptr) {
        debugPanel->EndFrame();
    }
}

void WindowBackend::RequestScreenshot(std::function<void(const ImageData&)> done) {
    screenshots.push_back(std::move(done));
}

void WindowBackend::Present(Host&) {
    if (!screenshots.empty()) {
        // Read before the swap, since the back buffer's contents are undefined afterwards. One
        // read serves all the waiting callbacks.
        const ImageData image = graphics.ReadPixels();
        // The list is moved out first, so a callback that asks for another screenshot adds to the
        // next frame's list and does not disturb this loop.
        auto waiting = std::move(screenshots);
        screenshots.clear();
        for (auto& done : waiting) {
            Guarded("Screenshot", [&] { done(image); });
        }
    }
    window.Swap();
}

}  // namespace Velmor::Engine
