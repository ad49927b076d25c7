/*
 * Owns an SDL window and its OpenGL context from construction to destruction. The constructor
 * starts SDL's video and event subsystems, creates the window, then the context, and the
 * destructor undoes this in reverse. SDL counts subsystem starts, so every successful start here
 * is paired with one quit.
 */
#include "engine/window/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <stdexcept>

#include "engine/Logger.h"

namespace Velmor::Engine {

// Tries to start video and stops it again at once; thanks to SDL's counting, a window already open
// keeps its own start. The reason is written only on failure.
bool SdlWindow::DisplayAvailable(std::string* reason) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (reason != nullptr) {
            *reason = SDL_GetError();
        }
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

SdlWindow::SdlWindow(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw std::runtime_error(std::string("no display for a window: ") + SDL_GetError());
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.Resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    flags |= options.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              options.Width > 0 ? options.Width : 1280,
                              options.Height > 0 ? options.Height : 720, flags);
    if (window == nullptr) {
        // The message is copied before cleaning up, since later SDL calls may overwrite it. A
        // throwing constructor gets no destructor call, so each failure path releases what was
        // already made.
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open a window: " + error);
    }
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("no OpenGL 3.3 core context: " + error);
    }
    // The glGetString calls and the swap interval below need a current context.
    SDL_GL_MakeCurrent(window, context);
    Logger::Log(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    SetVSync(options.VSync);
    if (options.Fullscreen) {
        SetFullscreen(true);
    }
}

SdlWindow::~SdlWindow() {
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::SetFullscreen(bool on) {
    // Desktop fullscreen keeps the desktop's resolution instead of switching the display mode. On
    // failure the stored state stays as it was.
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Logger::Warning(std::string("Fullscreen cannot be changed: ") + SDL_GetError());
        return;
    }
    fullscreen = on;
}

bool SdlWindow::SetVSync(bool on) {
    // The stored value is what took effect: if on is refused, vsync is false and the result is
    // false.
    vsync = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 && on;
    return vsync == on;
}

void SdlWindow::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window, title.c_str());
}

void SdlWindow::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window, &width, &height);
}

float SdlWindow::Dpi() const {
    float dpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window);
    // Falls back to 96 when the display is unknown or reports no usable density; the negated test
    // also catches NaN.
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0.0f)) {
        return 96.0f;
    }
    return dpi;
}

void SdlWindow::Swap() {
    SDL_GL_SwapWindow(window);
}

unsigned int SdlWindow::Id() const {
    return SDL_GetWindowID(window);
}

}  // namespace Velmor::Engine
