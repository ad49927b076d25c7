// The battle viewer: plays a battle between two bots (or a bot and the keyboard) in a window and draws
// what the simulation holds. --screenshot FILE --at-tick N writes one frame and exits.
#include <CLI/CLI.hpp>

#include "tools/viewer/ViewerApp.h"

int main(int argc, char** argv) {
    CLI::App app{
        "Plays a battle in a window: the arena, every fighter's volumes, projectiles, healths and time."};
    // Each option below is bound to a field by reference, so parsing writes straight into this
    // object, and a field whose option is absent keeps its default from ViewerOptions.
    Velmor::Tools::ViewerOptions options;
    app.add_option("--assets", options.Assets, "The assets folder (fonts)")->capture_default_str();
    app.add_option("--resources", options.Resources, "The content folder")->capture_default_str();
    app.add_option("--seed", options.Seed, "Seed of the battle and its bots")->capture_default_str();
    // The fighter texts are stored unchecked here; RunViewer parses them and rejects bad ones.
    app.add_option("--p1", options.Player1,
                   "Player 1: random, script, idle, dummy, bot:PROFILE:D or keyboard")
        ->capture_default_str();
    app.add_option("--p2", options.Player2, "Player 2: random, script, idle, dummy or bot:PROFILE:D")
        ->capture_default_str();
    app.add_option("--seconds", options.Seconds, "Battle length")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--width", options.Width, "Window width")
        ->check(CLI::Range(64, 8192))
        ->capture_default_str();
    app.add_option("--height", options.Height, "Window height")
        ->check(CLI::Range(64, 8192))
        ->capture_default_str();
    app.add_flag("--fullscreen", options.Fullscreen, "Start in fullscreen (F11 toggles)");
    // The leading exclamation mark makes this a negated flag: giving it stores false, and leaving
    // it out keeps VSync true.
    app.add_flag("!--no-vsync", options.VSync, "Do not wait for the display's refresh");
    app.add_flag("--debug-panel", options.DebugPanel, "Show the developer panel (F1 toggles)");
    // The handle is kept so that --at-tick can require this option and --frames can rule it out.
    auto* screenshot = app.add_option("--screenshot", options.Screenshot, "Write one frame as PNG and exit");
    app.add_option("--at-tick", options.AtTick, "With --screenshot: the ticks played before the frame")
        ->check(CLI::Range(0, 1000000))
        ->needs(screenshot)
        ->capture_default_str();
    // The range starts at 1, so the 0 that means no frame limit comes only from leaving the option
    // out.
    app.add_option("--frames", options.Frames,
                   "Play this many frames, one tick each, print frame times and exit")
        ->check(CLI::Range(1, 10000000))
        ->excludes(screenshot);
    // On a parse error or --help the macro returns from main with CLI11's exit code, so RunViewer
    // is not reached and no window opens.
    CLI11_PARSE(app, argc, argv);
    return Velmor::Tools::RunViewer(options);
}
