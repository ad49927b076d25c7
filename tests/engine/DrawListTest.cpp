/*
 * Checks how drawing requests are recorded before a device sees them, and what a device without a
 * window accepts. DrawList collects quads, meshes, bones and lines for a frame until Clear empties
 * it; clips are applied as each quad is recorded, and skinned meshes refer to a shared bone array
 * by start index and count. The remaining tests cover sprite frame lookup, validation of mesh and
 * image data, and the camera and transform matrices.
 */
#include <gtest/gtest.h>

#include "engine/graphics/DrawList.h"
#include "engine/graphics/IGraphicsDevice.h"
#include "engine/graphics/Primitives.h"

namespace Velmor::Engine::Testing {
namespace {

TEST(DrawListTest, NineSliceKeepsCornersAndStretchesTheRest) {
    DrawList list;
    // A 32x32 texture with 8-pixel borders drawn into 100x50.
    list.DrawNineSlice(TextureHandle{3}, 32, 32, {8, 8, 8, 8}, {10, 20, 100, 50});
    // Quads come row by row, so 0 is the top left corner, 4 the centre and 8 the bottom right.
    const auto quads = list.Quads();
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(quads[0].Area, (Rect{10, 20, 8, 8}));
    EXPECT_EQ(quads[0].Uv, (Rect{0, 0, 0.25f, 0.25f}));
    // The centre starts 8 in from the corner at 10, 20 and loses both borders: 100 - 16 is 84 and
    // 50 - 16 is 34. In the texture, 8 of 32 pixels is 0.25, leaving 0.5 for the middle.
    EXPECT_EQ(quads[4].Area, (Rect{18, 28, 84, 34}));
    EXPECT_EQ(quads[4].Uv, (Rect{0.25f, 0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(quads[8].Area, (Rect{102, 62, 8, 8}));
    for (const UiQuad& quad : quads) {
        EXPECT_EQ(quad.Texture, TextureHandle{3});
    }

    // Too small for its borders: the corners shrink in proportion and never overlap.
    list.Clear();
    list.DrawNineSlice(TextureHandle{3}, 32, 32, {8, 8, 8, 8}, {0, 0, 8, 40});
    // Adds up the top row. Borders of 8 + 8 do not fit into a width of 8, so they are halved to 4
    // each and the row still spans exactly 8. The height of 40 has room, so the corners stay 8
    // high.
    float width = 0.0f;
    for (const UiQuad& quad : list.Quads()) {
        if (quad.Area.Y == 0.0f) {
            width += quad.Area.Width;
        }
    }
    EXPECT_FLOAT_EQ(width, 8.0f);
    EXPECT_EQ(list.Quads()[0].Area, (Rect{0, 0, 4, 8}));
}

TEST(DrawListTest, SpriteFramesGoRowByRowAndWrap) {
    // Four columns, two rows and six frames, so the last two cells are unused. Frame 5 is row 1,
    // column 1; frame 6 wraps to 0, and -1 wraps backwards to 5.
    const SpriteSheet sheet{TextureHandle{1}, 4, 2, 6};
    struct Case {
        int Frame;
        Rect Uv;
    };
    for (const Case& c :
         {Case{0, {0, 0, 0.25f, 0.5f}}, Case{3, {0.75f, 0, 0.25f, 0.5f}}, Case{5, {0.25f, 0.5f, 0.25f, 0.5f}},
          Case{6, {0, 0, 0.25f, 0.5f}}, Case{-1, {0.25f, 0.5f, 0.25f, 0.5f}}}) {
        EXPECT_EQ(sheet.FrameUv(c.Frame), c.Uv) << "frame " << c.Frame;
    }
}

TEST(DrawListTest, ClipsNestAndDropWhatFallsOutside) {
    DrawList list;
    list.PushClip({0, 0, 100, 100});
    // A nested clip is intersected with the one around it, leaving 50 by 50 starting at 50, 50.
    list.PushClip({50, 50, 100, 100});
    list.DrawRect({60, 60, 10, 10}, Color::Red());
    list.DrawRect({10, 10, 10, 10}, Color::Red());  // inside the outer clip only: not shown
    list.PopClip();
    list.DrawRect({10, 10, 10, 10}, Color::Green());
    list.PopClip();
    list.DrawRect({500, 500, 10, 10}, Color::Blue());
    list.PopClip();  // one too many: logged, harmless
    const auto quads = list.Quads();
    // Four rectangles were drawn, but the one outside the inner clip leaves no quad.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].Clip, (Rect{50, 50, 50, 50}));
    EXPECT_EQ(quads[1].Tint, Color::Green());
    EXPECT_EQ(quads[1].Clip, (Rect{0, 0, 100, 100}));
    // With the stack empty there is no clip at all, so even a far-off rectangle is kept.
    EXPECT_FALSE(quads[2].Clip.has_value());
}

TEST(DrawListTest, SkinnedDrawsKeepTheirOwnBonesAndClearEmptiesTheFrame) {
    DrawList list;
    const Matrix4 a = Matrix4::Translate({1, 0, 0});
    const Matrix4 b = Matrix4::Translate({0, 2, 0});
    const Matrix4 first[] = {a, b};
    const Matrix4 second[] = {b};
    list.DrawSkinnedMesh(MeshHandle{1}, {}, Matrix4::Identity(), first);
    list.DrawSkinnedMesh(MeshHandle{2}, {}, Matrix4::Identity(), second);
    list.DrawMesh(MeshHandle{}, {}, Matrix4::Identity());  // no mesh: nothing to draw
    ASSERT_EQ(list.Meshes().size(), 2u);
    // The first mesh put two matrices into the shared array, so the second one's bones begin at
    // index 2.
    EXPECT_EQ(list.Meshes()[1].FirstBone, 2u);
    EXPECT_EQ(list.Bones()[list.Meshes()[1].FirstBone], b);
    // More bones than the limit are cut off at MaxBones; the mesh is still drawn.
    std::vector<Matrix4> many(DrawList::MaxBones + 5);
    list.DrawSkinnedMesh(MeshHandle{3}, {}, Matrix4::Identity(), many);
    EXPECT_EQ(list.Meshes()[2].BoneCount, DrawList::MaxBones);
    list.DrawWireBox(Matrix4::Identity(), {1, 1, 1}, Color::White());
    // A box has 12 edges, each stored as two end points.
    EXPECT_EQ(list.Lines().size(), 24u);
    list.Clear();
    EXPECT_TRUE(list.Meshes().empty());
    EXPECT_TRUE(list.Bones().empty());
    EXPECT_TRUE(list.Lines().empty());
}

TEST(DrawListTest, TheHeadlessDeviceRefusesWhatTheWindowCouldNotDraw) {
    NullGraphicsDevice device;
    // Each bad mesh breaks one rule: an index past the last vertex, an index count that is not a
    // multiple of three, or fewer normals than vertices.
    MeshData outOfRange = Primitives::Cube();
    outOfRange.Indices.back() = 999;
    MeshData ragged = Primitives::Cube();
    ragged.Indices.pop_back();
    MeshData fewNormals = Primitives::Cube();
    fewNormals.Normals.pop_back();
    for (const MeshData& bad : {MeshData{}, outOfRange, ragged, fewNormals}) {
        EXPECT_FALSE(device.CreateMesh(bad));
    }
    ImageData short_(4, 4);
    // The pixel data no longer matches the 4 by 4 size, so a device trusting the size would read
    // past its end.
    short_.Pixels.pop_back();
    EXPECT_FALSE(device.CreateTexture(short_));
    EXPECT_FALSE(device.CreateTexture(ImageData{}));
    const MeshHandle cube = device.CreateMesh(Primitives::Cube());
    EXPECT_TRUE(cube);
    EXPECT_TRUE(device.CreateMesh(Primitives::Sphere()));
    // Refused meshes must not be counted, so only the cube and the sphere are live.
    EXPECT_EQ(device.LiveMeshes(), 2);
    device.DestroyMesh(cube);
    EXPECT_EQ(device.LiveMeshes(), 1);
}

TEST(DrawListTest, CameraMatricesPutTheTargetInTheMiddleOfTheScreen) {
    Camera camera;
    camera.Position = {3, 4, -8};
    camera.Target = {1, 1, 2};
    // The view is applied first, so it stands on the right of the product.
    const Matrix4 viewProjection = camera.Projection(16.0f / 9.0f) * camera.View();
    const Vector3 target = viewProjection.TransformPoint(camera.Target);
    EXPECT_NEAR(target.x, 0.0f, 1e-5f);
    EXPECT_NEAR(target.y, 0.0f, 1e-5f);
    // Depth must lie strictly inside the clip range of -1 to 1, or the target would be cut away.
    EXPECT_GT(target.z, -1.0f);
    EXPECT_LT(target.z, 1.0f);
    // A point above the target shows above the middle; one to the camera's right, to the right.
    EXPECT_GT(viewProjection.TransformPoint(camera.Target + Vector3{0, 1, 0}).y, 0.0f);
    // Forward cross up points right in a right-handed system; a mirrored view matrix would flip
    // the sign of x below.
    const Vector3 right = (camera.Target - camera.Position).Cross(camera.Up);
    EXPECT_GT(viewProjection.TransformPoint(camera.Target + right * 0.1f).x, 0.0f);
    // Combines a move, a quarter turn about Y and a scale of 2, so an inverse that ignores one of
    // them does not multiply back to the identity.
    const Matrix4 placed = Matrix4::TRS({1, 2, 3}, {0, 0.7071068f, 0, 0.7071068f}, {2, 2, 2});
    const Matrix4 round = placed * placed.Inverse();
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(round.m[static_cast<std::size_t>(i)], Matrix4::Identity().m[static_cast<std::size_t>(i)],
                    1e-5f);
    }
}

}  // namespace
}  // namespace Velmor::Engine::Testing
