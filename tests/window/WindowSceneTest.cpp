/*
 * Drives a real window through WindowRunner and checks the rendered pixels and the events that
 * reach components. The scene components queue their draws into the host's DrawList on each late
 * frame, the runner renders them, and Capture brings the frame back as an image. Expected pixel
 * positions come from projecting world points through the same camera as the scene, so KnownView
 * and PixelOf must be changed together. The event tests push SDL events onto the queue and step
 * the runner to have them handled.
 */
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "engine/graphics/DrawList.h"
#include "engine/graphics/Primitives.h"
#include "engine/input/Input.h"
#include "engine/media/Font.h"
#include "engine/media/ImageFile.h"
#include "engine/media/ModelInstance.h"
#include "engine/media/ModelLoader.h"
#include "engine/media/TextRenderer.h"
#include "engine/window/GlGraphicsDevice.h"
#include "engine/window/WindowBackend.h"
#include "engine/window/WindowRunner.h"
#include "tests/media/MediaFixture.h"
#include "tests/window/DisplayRequirement.h"

namespace Velmor::Engine::Testing {
namespace {

// The window's size in pixels. The screen rectangles below and the aspect ratio in PixelOf rely on
// it.
constexpr int Width = 320;
constexpr int Height = 240;

// A camera five units in front of the origin on a blue background, lit from behind it at half strength.
void KnownView(DrawList& draw) {
    // Starts from a default Camera so that the fields not set here match those in PixelOf.
    draw.View = Camera{};
    draw.View.Position = {0, 0, -5};
    draw.View.Target = {0, 0, 0};
    draw.View.Background = Color::Blue();
    // With no ambient light and the light shining along +z, a face whose normal is -z gets exactly
    // the light's intensity: full green, 255, comes out near 128.
    draw.Lighting.Ambient = Color::Black();
    draw.Lighting.LightDirection = {0, 0, 1};
    draw.Lighting.LightIntensity = 0.5f;
}

// The scene every check below knows the colours of: unlit shapes give their colour exactly, the lit
// one half its colour, the fogged one the fog's, the transparent one half of what lies behind.
class KnownScene : public Component {
public:
    Vector3 RedCube{0, 0, 0};
    Vector3 LitCube{-2, 0, 0};
    Vector3 GlassCube{2, 0, 0};
    // Scaled by 6, its near face lies at z = 40 - 3 = 37, which is 42 units from the camera and
    // past the fog's end at 30, so nothing of its white is left.
    Vector3 FarCube{8, 5, 40};
    // The quad's vertices are built around SkinnedRest, and only its bone moves it by SkinnedMove,
    // to (0, -1.4, -1). If skinning were skipped it would show at y 1.4, where the test expects
    // background.
    Vector3 SkinnedRest{0, 1.4f, -1};
    Vector3 SkinnedMove{0, -2.8f, 0};

    std::unique_ptr<TextRenderer> Text;
    std::unique_ptr<Font> TextFont;

protected:
    void OnCreated() override {
        IGraphicsDevice& device = GetHost().Graphics();
        cube = device.CreateMesh(Primitives::Cube());
        MeshData quad;
        quad.Positions = {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {0.2f, 0.2f, 0}, {-0.2f, 0.2f, 0}};
        // The rest position is baked into the vertices because the draw passes an identity model
        // matrix.
        for (Vector3& p : quad.Positions) {
            p = p + SkinnedRest;
        }
        quad.Normals.assign(4, {0, 0, -1});
        // All four vertices hang on bone 0 with full weight, so the quad moves as a whole by that
        // one matrix.
        quad.BoneIndices.assign(4, {0, 0, 0, 0});
        quad.BoneWeights.assign(4, {1, 0, 0, 0});
        // Both windings, so the quad shows whichever way it faces.
        quad.Indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        skinnedQuad = device.CreateMesh(quad);
        // A red border one pixel wide around a green middle of 2 by 2, so the colour at a point
        // tells which slice of the panel it came from.
        ImageData frame(4, 4, Color::Red());
        for (int y = 1; y < 3; ++y) {
            for (int x = 1; x < 3; ++x) {
                frame.SetPixel(x, y, Color::Green());
            }
        }
        panel = device.CreateTexture(frame, TextureOptions{false, false, false});
        std::string error;
        // A failed load leaves TextFont null, and the late frame then draws no text; the test
        // checks the pointer before it looks at pixels.
        TextFont = Font::Load(ShippedFont(), 20, error);
        Text = std::make_unique<TextRenderer>(device);
    }
    void OnLateFrame() override {
        DrawList& draw = GetHost().Draw();
        KnownView(draw);
        draw.Lighting.Fog = true;
        draw.Lighting.FogColor = {1, 0, 1, 1};
        draw.Lighting.FogStart = 20;
        draw.Lighting.FogEnd = 30;
        // The last two values of a Material are whether it is transparent and whether it is unlit,
        // as the cubes here show: the lit one has both false, the glass one both true.
        const Material unlitRed{Color::Red(), {}, false, true};
        draw.DrawMesh(cube, unlitRed, Matrix4::Translate(RedCube));
        draw.DrawMesh(cube, Material{Color::Green(), {}, false, false}, Matrix4::Translate(LitCube));
        draw.DrawMesh(cube, Material{Color::White().WithAlpha(0.5f), {}, true, true},
                      Matrix4::Translate(GlassCube));
        draw.DrawMesh(cube, Material{Color::White(), {}, false, true}, Matrix4::TRS(FarCube, {}, {6, 6, 6}));
        const Matrix4 bones[] = {Matrix4::Translate(SkinnedMove)};
        draw.DrawSkinnedMesh(skinnedQuad, Material{Color{1, 1, 0, 1}, {}, false, true}, Matrix4::Identity(),
                             bones);

        draw.DrawRect({10, 10, 40, 40}, Color::Green());
        // The clip ends at x = 280 while the rectangle runs on to 310, so x 260 shows cyan and x
        // 300 the background.
        draw.PushClip({250, 10, 30, 30});
        draw.DrawRect({250, 10, 60, 30}, Color{0, 1, 1, 1});
        draw.PopClip();
        draw.DrawNineSlice(panel, 4, 4, {1, 1, 1, 1}, {100, 180, 60, 40});
        if (TextFont != nullptr) {
            Text->Draw(draw, *TextFont, "Velmor", {200, 200}, Color::White());
        }
    }
    // Meshes and textures are handles, not owning objects, so they are given back by hand while
    // the host's device can still be reached.
    void OnTeardown() override {
        GetHost().Graphics().DestroyMesh(cube);
        GetHost().Graphics().DestroyMesh(skinnedQuad);
        GetHost().Graphics().DestroyTexture(panel);
        Text.reset();
    }

private:
    MeshHandle cube;
    MeshHandle skinnedQuad;
    TextureHandle panel;
};

// The skinned glTF triangle, its tip bone moved one unit along the model's x.
class PosedModel : public Component {
public:
    std::unique_ptr<ModelInstance> Model;

protected:
    void OnCreated() override {
        std::string error;
        auto data = ModelLoader::Load(Fixture("skinned-triangle.gltf"), error);
        ASSERT_TRUE(data) << error;
        Model = std::make_unique<ModelInstance>(GetHost().Graphics(), std::move(*data));
        // Only the node's position changes, not the mesh. The half turn in the draw below negates
        // x, so this +1 shows as one unit to the left on screen.
        Model->Data().Nodes[static_cast<std::size_t>(Model->Data().FindNode("Tip"))].Position.x += 1.0f;
    }
    void OnLateFrame() override {
        DrawList& draw = GetHost().Draw();
        KnownView(draw);
        // Turned to face the camera, one unit down.
        Model->Draw(draw, Matrix4::TRS({0, -1, 0}, {0, 1, 0, 0}, {1, 1, 1}));
    }
    void OnTeardown() override { Model.reset(); }
};

// Writes down focus and pause calls in the order they come, in one list, so that a test can check
// how the two kinds interleave.
class Watcher : public Component {
public:
    std::vector<std::string> Seen;

protected:
    void OnFocusChanged(bool focused) override { Seen.push_back(focused ? "focus" : "no focus"); }
    void OnPauseChanged(bool paused) override { Seen.push_back(paused ? "paused" : "resumed"); }
};

class WindowSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The macro returns from SetUp when there is no display, and googletest then leaves out
        // the test body, so no test meets a null runner. It must stay in the body of SetUp: inside
        // a helper it would only leave the helper.
        VELMOR_REQUIRE_DISPLAY();
        WindowRunnerOptions options;
        options.Window.Width = Width;
        options.Window.Height = Height;
        options.Window.VSync = false;
        options.Window.Title = "Velmor window test";
        options.Host.AssetsFolder = folder.Path / "Assets";
        options.Host.WritableFolder = folder.Path / "Data";
        runner = std::make_unique<WindowRunner>(options);
    }

    // The callback writes to a local by reference, so the shot has to be delivered within the
    // single Step made here, before the function returns.
    ImageData Capture() {
        ImageData captured;
        runner->Backend().RequestScreenshot([&](const ImageData& image) { captured = image; });
        runner->Step();
        return captured;
    }

    // Where a world point shows in the window, by the same camera the scene uses.
    static std::pair<int, int> PixelOf(Vector3 world) {
        Camera camera;
        camera.Position = {0, 0, -5};
        camera.Target = {0, 0, 0};
        // The transformed point is taken as x and y from -1 to 1 with y upwards, while pixel rows
        // count downwards, hence the flip. A point on the view axis gives (160, 120), the middle
        // of the window. The size is the fixed one, so this does not fit a resized window.
        const Vector3 clip =
            (camera.Projection(static_cast<float>(Width) / Height) * camera.View()).TransformPoint(world);
        return {static_cast<int>((clip.x + 1.0f) * 0.5f * Width),
                static_cast<int>((1.0f - clip.y) * 0.5f * Height)};
    }

    // Declared before the runner, so it is destroyed after it: the runner's writable folder stays
    // until the runner is gone.
    ScratchFolder folder{"velmor-window"};
    std::unique_ptr<WindowRunner> runner;
};

std::string Hex(std::uint32_t rgba) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", rgba);
    return text;
}

// Compares the red, green and blue of one pixel, each within 3 steps, because half strengths fall
// between two byte values: 127.5 may become 0x7f or 0x80. A position outside the image fails the
// check instead of reading past the pixels.
void ExpectColor(const ImageData& image, std::pair<int, int> at, std::uint32_t rgb, const char* what) {
    ASSERT_TRUE(at.first >= 0 && at.second >= 0 && at.first < image.Width && at.second < image.Height)
        << what;
    // Drops the alpha in the lowest byte, which leaves 0xRRGGBB, the form of the expected values.
    const std::uint32_t actual = image.PixelRgba(at.first, at.second) >> 8;
    bool near = true;
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((actual >> shift) & 0xff);
        const int e = static_cast<int>((rgb >> shift) & 0xff);
        near = near && std::abs(a - e) <= 3;
    }
    EXPECT_TRUE(near) << what << " at (" << at.first << ", " << at.second << "): " << Hex(actual)
                      << " instead of " << Hex(rgb);
}

TEST_F(WindowSceneTest, AKnownSceneHasItsColoursAtChosenPixels) {
    KnownScene& scene = runner->GetHost().CreateObject("scene").AddComponent<KnownScene>();
    ASSERT_NE(scene.TextFont, nullptr);
    runner->Step(3);
    const ImageData shot = Capture();
    ASSERT_EQ(shot.Width, Width);
    ASSERT_EQ(shot.Height, Height);
    // Keeps a copy of the picture for a person to look at. A failed write is ignored, as it says
    // nothing about the rendering.
    if (const char* keep = std::getenv("VELMOR_SCREENSHOT_DIR")) {
        std::string ignored;
        ImageFile::WritePng(std::filesystem::path(keep) / "known-scene.png", shot, ignored);
    }

    // The screenshot as a file: what a bug report carries.
    std::string error;
    // The checks read the image loaded back from this file, so they cover the PNG writer and
    // loader along with the rendering.
    const auto file = folder.Path / "known-scene.png";
    ASSERT_TRUE(ImageFile::WritePng(file, shot, error)) << error;
    const auto image = ImageFile::Load(file, error);
    ASSERT_TRUE(image) << error;

    struct Check {
        const char* What;
        std::pair<int, int> At;
        std::uint32_t Rgb;
    };
    // Cube points are taken on the near face, half a cube towards the camera from the centre. Half
    // white over blue gives (128, 128, 255), hence 0x8080ff.
    const Check checks[] = {
        {"background", {2, Height / 2}, 0x0000ff},
        {"unlit cube", PixelOf(scene.RedCube + Vector3{0, 0, -0.5f}), 0xff0000},
        {"cube lit at half strength", PixelOf(scene.LitCube + Vector3{0, 0, -0.5f}), 0x008000},
        {"half-transparent white over blue", PixelOf(scene.GlassCube + Vector3{0, 0, -0.5f}), 0x8080ff},
        {"cube beyond the fog", PixelOf(scene.FarCube + Vector3{0, 0, -3}), 0xff00ff},
        {"skinned quad where its bone took it", PixelOf(scene.SkinnedRest + scene.SkinnedMove), 0xffff00},
        {"nothing where the quad was modelled", PixelOf(scene.SkinnedRest), 0x0000ff},
        {"rectangle", {20, 20}, 0x00ff00},
        {"clipped rectangle inside its clip", {260, 20}, 0x00ffff},
        {"clipped rectangle past its clip", {300, 20}, 0x0000ff},
        {"nine-slice corner", {100, 180}, 0xff0000},
        {"nine-slice edge", {130, 180}, 0xff0000},
        {"nine-slice middle", {130, 200}, 0x00ff00},
    };
    for (const Check& check : checks) {
        ExpectColor(*image, check.At, check.Rgb, check.What);
    }
    // The text's glyphs are white on blue inside the line's box.
    int white = 0;
    for (int y = 200; y < 225; ++y) {
        for (int x = 200; x < 280; ++x) {
            // Counts only pure white, which leaves out the blended edges of the glyphs.
            white += (image->PixelRgba(x, y) >> 8) == 0xffffff ? 1 : 0;
        }
    }
    EXPECT_GT(white, 40);
}

TEST_F(WindowSceneTest, AGltfModelIsSkinnedByItsBones) {
    runner->GetHost().CreateObject("model").AddComponent<PosedModel>();
    runner->Step(2);
    const ImageData shot = Capture();
    // The tip vertex went from (0, 1) to (-1, 1) on screen's world plane: the triangle now covers the
    // left point and no longer the right one. Lit red at half strength.
    ExpectColor(shot, PixelOf({-0.9f, 0.6f, 0}), 0x800000, "where the moved bone took the triangle");
    // The background here proves that the tip left its rest place, and that the model was not
    // drawn a second time unposed.
    ExpectColor(shot, PixelOf({-0.1f, 0.6f, 0}), 0x0000ff, "where the triangle was at rest");
    ExpectColor(shot, PixelOf({-0.5f, -0.8f, 0}), 0x800000, "the part the root bone holds");
}

TEST_F(WindowSceneTest, ResizingReachesTheInputAndTheFrame) {
    runner->GetHost().CreateObject("scene").AddComponent<KnownScene>();
    // The size is changed through SDL, not through the runner, so the new size has to come back by
    // way of the window.
    SDL_SetWindowSize(runner->Window().Handle(), 400, 300);
    runner->Step(3);
    EXPECT_EQ(runner->GetHost().GetInput().ScreenWidth(), 400);
    EXPECT_EQ(runner->GetHost().GetInput().ScreenHeight(), 300);
    const ImageData shot = Capture();
    EXPECT_EQ(shot.Width, 400);
    EXPECT_EQ(shot.Height, 300);
    EXPECT_GT(runner->Graphics().LastFrame().DrawCalls, 0);
    runner->Window().SetFullscreen(true);
    runner->Step(2);
    runner->Window().SetFullscreen(false);
    runner->Step(2);
    EXPECT_FALSE(runner->Window().Fullscreen());
}

TEST_F(WindowSceneTest, WindowEventsReachTheComponentsAndTheInput) {
    Watcher& watcher = runner->GetHost().CreateObject("watcher").AddComponent<Watcher>();
    runner->Step();
    // Another test's window on the shared display can take the focus in the same frame, which lets
    // every key go: a few tries tell that apart from a key press that never arrives.
    bool held = false;
    // The press is pushed anew on each try, since a lost focus would have cleared the one before.
    for (int attempt = 0; attempt < 5 && !held; ++attempt) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.scancode = SDL_SCANCODE_W;
        SDL_PushEvent(&key);
        runner->Step();
        held = runner->GetHost().GetInput().GetKey(Key::W);
    }
    ASSERT_TRUE(held);
    const Uint8 events[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                            SDL_WINDOWEVENT_FOCUS_GAINED};
    for (Uint8 which : events) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = which;
        // The event carries the runner's own window id, so that it counts as news about this
        // window and not another on the display.
        event.window.windowID = runner->Window().Id();
        SDL_PushEvent(&event);
    }
    runner->Step();
    // Other windows on the same display may move the focus too; ours arrive, in order, among theirs.
    const std::vector<std::string> ours = {"no focus", "paused", "resumed", "focus"};
    auto next = watcher.Seen.begin();
    for (const std::string& expected : ours) {
        // Each search starts after the last match, so the four must come in this order with others
        // allowed between. In no focus, focus, paused, resumed, focus the matches are the first,
        // third, fourth and fifth.
        next = std::find(next, watcher.Seen.end(), expected);
        ASSERT_NE(next, watcher.Seen.end()) << "no \"" << expected << "\" in order";
        ++next;
    }
    EXPECT_FALSE(runner->GetHost().GetInput().GetKey(Key::W)) << "a key held when focus went is let go";
    // The quit is queued before Run is entered, so its loop finds it and returns; otherwise the
    // test would not end.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    runner->Run();
    EXPECT_TRUE(runner->QuitRequested());
}

}  // namespace
}  // namespace Velmor::Engine::Testing
