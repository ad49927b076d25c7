/*
 * Runs the battle viewer as an open window, a run of a set number of frames, or a single PNG
 * capture. RunViewer turns the options into a battle setup and window settings, then creates the
 * runner and a viewer component in its host. With a screenshot path, TakeScreenshot steps the
 * runner by hand; otherwise Run loops, and its callback can end it by returning false.
 */
#include "tools/viewer/ViewerApp.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "engine/SceneObject.h"
#include "engine/graphics/ImageData.h"
#include "engine/input/Input.h"
#include "engine/media/ImageFile.h"
#include "engine/window/WindowBackend.h"
#include "engine/window/WindowRunner.h"
#include "tools/battle/BattleSetup.h"
#include "tools/viewer/BattleViewer.h"

namespace Velmor::Tools {

namespace {

// Writes the keyboard flag on every call. A keyboard player still needs a spec, so it gets an idle
// one; an empty result from other text makes RunViewer return 2.
std::optional<FighterSpec> ParseFighter(const std::string& text, bool& keyboard) {
    keyboard = text == "keyboard";
    return keyboard ? FighterSpec{FighterSpec::Kind::Idle, {}, 0.0f} : FighterSpec::Parse(text);
}

int TakeScreenshot(Engine::WindowRunner& runner, BattleViewer& viewer, const ViewerOptions& options) {
    viewer.FixedStep = true;
    // With AtTick at 0 the loop is skipped and the picture shows the battle before any tick.
    while (viewer.TicksPlayed() < options.AtTick && !viewer.Ended() && !runner.QuitRequested()) {
        runner.Step();
    }
    if (viewer.TicksPlayed() < options.AtTick) {
        std::fprintf(
            stderr, "velmor_viewer: the battle ended at tick %d, before tick %d; the last frame is written\n",
            viewer.TicksPlayed(), options.AtTick);
    }
    // The frame that is captured shows the state after the last tick played, and plays none itself.
    viewer.Paused = true;
    Engine::ImageData shot;
    // The callback fills shot by reference, so the request has to come before the Step that draws
    // the frame, and shot has to outlive that Step.
    runner.Backend().RequestScreenshot([&](const Engine::ImageData& image) { shot = image; });
    runner.Step();
    std::string error;
    if (!Engine::ImageFile::WritePng(options.Screenshot, shot, error)) {
        std::fprintf(stderr, "velmor_viewer: %s: %s\n", options.Screenshot.c_str(), error.c_str());
        return 1;
    }
    std::printf("Screenshot: %s (%dx%d, tick %d)\n", options.Screenshot.c_str(), shot.Width, shot.Height,
                viewer.TicksPlayed());
    return 0;
}

}  // namespace

int RunViewer(const ViewerOptions& options) {
    try {
        ViewerBattle setup;
        const auto player1 = ParseFighter(options.Player1, setup.KeyboardPlayer1);
        // Turns true when player 2 is given as keyboard, which the check below rejects although a
        // spec came back.
        bool ignored = false;
        const auto player2 = ParseFighter(options.Player2, ignored);
        if (!player1 || !player2 || ignored) {
            std::fprintf(stderr,
                         "velmor_viewer: a fighter is random, script, idle, dummy, bot:PROFILE:DIFFICULTY "
                         "or (player 1 only) keyboard\n");
            return 2;
        }
        setup.Player1 = *player1;
        setup.Player2 = *player2;
        setup.Seed = options.Seed;
        std::string resources = options.Resources;
        // An empty path stays empty, since a lone slash would point at the filesystem root.
        if (!resources.empty() && resources.back() != '/') {
            resources += '/';
        }
        // LoadBattle gets the low 32 bits of the seed while setup.Seed keeps all 64: 4294967297
        // arrives here as 1.
        setup.Battle = LoadBattle(resources, options.Seconds, static_cast<std::int32_t>(options.Seed));

        Engine::WindowRunnerOptions window;
        window.Window.Title = "Velmor battle viewer";
        window.Window.Width = options.Width;
        window.Window.Height = options.Height;
        window.Window.Fullscreen = options.Fullscreen;
        window.Window.VSync = options.VSync;
        window.Host.AssetsFolder = options.Assets;
        // The panel is always there for F1 to show; it starts shown only when asked for.
        window.DebugPanel = true;
        // Screenshots and measurements run one tick a frame as fast as the machine goes.
        const bool measuring = !options.Screenshot.empty() || options.Frames > 0;
        if (!options.Screenshot.empty()) {
            window.TargetFramesPerSecond = 0.0;
        }
        Engine::WindowRunner runner(window);
        runner.GetHost().ImmediateGuiEnabled = options.DebugPanel;
        BattleViewer& viewer = runner.GetHost()
                                   .CreateObject("Battle viewer")
                                   .AddComponent<BattleViewer>(setup, &runner.Statistics());
        viewer.FixedStep = measuring;
        if (!options.Screenshot.empty()) {
            return TakeScreenshot(runner, viewer, options);
        }
        std::int32_t frames = 0;
        Engine::Input& input = runner.GetHost().GetInput();
        runner.Run([&] {
            if (input.GetKeyDown(Engine::Key::Escape)) {
                return false;
            }
            if (input.GetKeyDown(Engine::Key::F11)) {
                runner.Window().SetFullscreen(!runner.Window().Fullscreen());
            }
            // With Frames at 3 the counter reads 0, 1 and 2 and the run goes on, then 3 ends it on
            // the fourth call. At 0 the left side is already true and the counter never moves.
            return options.Frames <= 0 || frames++ < options.Frames;
        });
        std::printf("Frames: %s\n", runner.Statistics().Summary().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmor_viewer: %s\n", error.what());
        return 1;
    }
}

}  // namespace Velmor::Tools
