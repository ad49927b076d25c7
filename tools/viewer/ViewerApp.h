#pragma once

#include <cstdint>
#include <string>

namespace Velmor::Tools {

struct ViewerOptions {
    std::string Assets = "Assets";
    std::string Resources = "Assets/Multiplayer/Resources/";
    std::uint64_t Seed = 1;
    std::string Player1 = "bot:ivra:0.6";
    std::string Player2 = "bot:merko:0.6";
    std::int32_t Seconds = 60;
    int Width = 1280;
    int Height = 720;
    bool Fullscreen = false;
    bool VSync = true;
    bool DebugPanel = false;
    // Writes the frame after this many ticks to the file and exits.
    std::string Screenshot;
    std::int32_t AtTick = 0;
    // Plays this many frames, one tick each, then prints the frame statistics and exits (0: until closed).
    std::int32_t Frames = 0;
};

// The battle viewer: opens the window, plays the battle, returns the process's exit code. Prints what
// went wrong (no display, broken content, a file it cannot write) to the standard error.
int RunViewer(const ViewerOptions& options);

}  // namespace Velmor::Tools
