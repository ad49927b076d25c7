/*
 * Checks the battle viewer from outside in two ways. RunViewer is called with full options and
 * judged by its exit code and by the colours in the screenshot it saves, which takes a display. A
 * BattleViewer component is also put on a headless runner, stepped one tick at a time and driven
 * by injected key events, which takes none. The screenshot checks use fixed pixel positions, so
 * they hold only for the size that Options sets.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/HeadlessRunner.h"
#include "engine/SceneObject.h"
#include "engine/graphics/DrawList.h"
#include "engine/input/Input.h"
#include "engine/media/ImageFile.h"
#include "simulation/fighter/Player.h"
#include "simulation/world/Game.h"
#include "tests/media/MediaFixture.h"
#include "tests/window/DisplayRequirement.h"
#include "tools/battle/BattleSetup.h"
#include "tools/viewer/BattleViewer.h"
#include "tools/viewer/ViewerApp.h"

namespace Velmor::Tools::Testing {
namespace {

using Engine::Testing::ScratchFolder;
using Engine::Testing::SourceDir;

// Common start for the RunViewer tests, which then change one field to get a failure. The shot is
// asked for at tick 150, about 2.5 seconds into a 30 second battle at 60 ticks a second, so the
// clock still runs and both bars still have a filled end.
ViewerOptions Options(const std::filesystem::path& screenshot) {
    ViewerOptions options;
    options.Assets = (SourceDir() / "Assets").string();
    options.Resources = (SourceDir() / "Assets" / "Multiplayer" / "Resources").string();
    options.Width = 640;
    options.Height = 360;
    options.VSync = false;
    options.Seconds = 30;
    options.Screenshot = screenshot.string();
    options.AtTick = 150;
    return options;
}

struct Rgb {
    int R;
    int G;
    int B;
};

// PixelRgba keeps red in the highest byte and alpha in the lowest, so 0x3264c8ff comes back as R
// 50, G 100, B 200 and the alpha is dropped.
Rgb At(const Engine::ImageData& image, int x, int y) {
    const std::uint32_t rgba = image.PixelRgba(x, y);
    return {static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 0xff),
            static_cast<int>((rgba >> 8) & 0xff)};
}

TEST(ViewerTest, TheScreenshotShowsBothFightersTheirHealthAndTheTime) {
    VELMOR_REQUIRE_DISPLAY();
    const ScratchFolder folder("velmor-viewer");
    const auto file = folder.Path / "battle.png";
    ASSERT_EQ(RunViewer(Options(file)), 0);
    std::string error;
    const auto shot = Engine::ImageFile::Load(file, error);
    ASSERT_TRUE(shot) << error;
    ASSERT_EQ(shot->Width, 640);
    ASSERT_EQ(shot->Height, 360);

    // Health bars: Player 1's blue fills from the left end, Player 2's orange from the right end.
    const Rgb left = At(*shot, 45, 38);
    EXPECT_TRUE(left.B > 200 && left.R < 100) << left.R << " " << left.G << " " << left.B;
    const Rgb right = At(*shot, 640 - 45, 38);
    EXPECT_TRUE(right.R > 200 && right.B < 100) << right.R << " " << right.G << " " << right.B;

    // The time left, white, at the top in the middle.
    int white = 0;
    // The box is 60 by 50 pixels, 3000 in all. More than 30 near-white ones are enough to show
    // digits without tying the test to a font's exact shapes.
    for (int y = 10; y < 60; ++y) {
        for (int x = 290; x < 350; ++x) {
            const Rgb c = At(*shot, x, y);
            white += c.R > 240 && c.G > 240 && c.B > 240 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 30);

    // Both fighters' volumes in the arena: bluish and orange pixels below the bars.
    int blue = 0;
    int orange = 0;
    for (int y = 100; y < 360; ++y) {
        for (int x = 0; x < 640; ++x) {
            const Rgb c = At(*shot, x, y);
            // Blue has to lead red by a margin as well as be bright, so grey or white pixels,
            // whose channels are close together, count for neither fighter.
            blue += c.B > c.R + 60 && c.B > 150 ? 1 : 0;
            orange += c.R > c.B + 80 && c.R > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 200);
    EXPECT_GT(orange, 200);

    // The same seed draws the same frame.
    const auto again = folder.Path / "again.png";
    ASSERT_EQ(RunViewer(Options(again)), 0);
    const auto second = Engine::ImageFile::Load(again, error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->Pixels, shot->Pixels);
}

// Exit code 2 stands for a fighter text that is refused, 1 for content that cannot be loaded. The
// test has no display requirement, so these failures must come before a window is needed.
TEST(ViewerTest, BadArgumentsAndContentFailBeforeAWindowOpens) {
    const ScratchFolder folder("velmor-viewer-bad");
    ViewerOptions badFighter = Options(folder.Path / "x.png");
    // The keyboard is refused as a driver for the second player.
    badFighter.Player2 = "keyboard";
    EXPECT_EQ(RunViewer(badFighter), 2);
    ViewerOptions badBot = Options(folder.Path / "x.png");
    badBot.Player1 = "bot:ivra";
    EXPECT_EQ(RunViewer(badBot), 2);
    ViewerOptions noContent = Options(folder.Path / "x.png");
    noContent.Resources = (folder.Path / "nothing").string();
    EXPECT_EQ(RunViewer(noContent), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.Path / "x.png"));
}

// The viewer runs headless too: its keyboard player walks and attacks from injected keys.
TEST(ViewerTest, TheKeyboardPlayerWalksAndAttacksFromInjectedKeys) {
    const ScratchFolder folder("velmor-viewer-keys");
    Engine::HostOptions host{SourceDir() / "Assets", folder.Path / "Data", nullptr};
    Engine::HeadlessRunner runner(host);
    ViewerBattle setup;
    setup.Battle = LoadBattle((SourceDir() / "Assets" / "Multiplayer" / "Resources").string() + "/", 30, 1);
    setup.Player1 = *FighterSpec::Parse("idle");
    setup.Player2 = *FighterSpec::Parse("idle");
    setup.KeyboardPlayer1 = true;
    BattleViewer& viewer = runner.GetHost().CreateObject("viewer").AddComponent<BattleViewer>(setup);
    viewer.FixedStep = true;
    // Reads the world afresh at each call, so the same lambda measures before, during and after
    // the walk.
    const auto distance = [&] {
        const Game& game = viewer.Battle().World();
        return (game.Player2->Position - game.Player1->Position).length();
    };
    // The starting distance is taken from a battle that already runs, not from its first tick.
    runner.Step(10);
    const float start = distance();
    Engine::Input& input = runner.GetHost().GetInput();
    // A key stays down until its release is injected, so one event covers the 40 ticks of walking.
    input.Inject(Engine::KeyChanged{Engine::Key::W, true, false});
    runner.Step(40);
    EXPECT_LT(distance(), start - 0.5f) << "walking forward closes in";
    input.Inject(Engine::KeyChanged{Engine::Key::W, false, false});
    // Five ticks let the walk run out before the resting distance is taken; the next 20 must then
    // change it by no more than 0.05.
    runner.Step(5);
    const float stopped = distance();
    runner.Step(20);
    EXPECT_NEAR(distance(), stopped, 0.05f) << "letting go stops the walk";
    input.Inject(Engine::KeyChanged{Engine::Key::J, true, false});
    runner.Step(3);
    EXPECT_TRUE(viewer.Battle().World().Player1->IsAttacking());
    // With FixedStep each runner step plays one tick: 10 + 40 + 5 + 20 + 3 = 78. A step added
    // above changes this number.
    EXPECT_EQ(viewer.TicksPlayed(), 78);
    // Every frame draws the arena, the fighters and the hud into the frame's list.
    EXPECT_FALSE(runner.GetHost().Draw().Meshes().empty());
    EXPECT_FALSE(runner.GetHost().Draw().Quads().empty());
}

}  // namespace
}  // namespace Velmor::Tools::Testing
