#pragma once

#include <string>

struct SDL_Window;

namespace Velmor::Engine {

struct WindowOptions {
    std::string Title = "Velmor";
    int Width = 1280;
    int Height = 720;
    bool Fullscreen = false;
    bool VSync = true;
    bool Resizable = true;
    // Not shown on the desktop (tests, screenshots); it still renders.
    bool Hidden = false;
};

// A desktop window with an OpenGL 3.3 core context, through SDL2; GL calls go through libepoxy.
class SdlWindow {
public:
    // Throws std::runtime_error when there is no display or no OpenGL 3.3 core context.
    explicit SdlWindow(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Whether a window can be opened here at all (a display, a video driver).
    static bool DisplayAvailable(std::string* reason = nullptr);

    void SetFullscreen(bool fullscreen);
    bool Fullscreen() const { return fullscreen; }
    // False when the driver refuses (some software renderers cannot sync).
    bool SetVSync(bool on);
    bool VSync() const { return vsync; }
    void SetTitle(const std::string& title);

    // The size in pixels that GL draws into.
    void DrawableSize(int& width, int& height) const;
    float Dpi() const;
    void Swap();

    SDL_Window* Handle() const { return window; }
    void* GlContext() const { return context; }
    // A window of this process, by the id SDL events carry.
    unsigned int Id() const;

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool fullscreen = false;
    bool vsync = false;
};

}  // namespace Velmor::Engine
