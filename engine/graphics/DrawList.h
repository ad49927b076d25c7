#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/Vector3.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/GraphicsHandles.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Matrix4.h"
#include "engine/graphics/Rect.h"

namespace Velmor::Engine {

struct MeshDraw {
    MeshHandle Mesh;
    Material Surface;
    Matrix4 Model;
    // The draw's bone matrices in the list's bone buffer; a count of 0 draws the mesh unskinned.
    std::uint32_t FirstBone = 0;
    std::uint32_t BoneCount = 0;
};

struct LineVertex {
    Vector3 Position;
    Color Tint;
};

// One textured rectangle of the 2D layer; a null texture draws plain colour.
struct UiQuad {
    Rect Area;
    Rect Uv{0.0f, 0.0f, 1.0f, 1.0f};
    Color Tint = Color::White();
    TextureHandle Texture;
    std::optional<Rect> Clip;
};

// Borders of a nine-slice image, in texture pixels: the corners keep their size, the edges stretch
// along one axis and the middle along both.
struct NineSliceBorders {
    float Left = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    float Bottom = 0.0f;
};

// A texture cut into a grid of equal frames, numbered row by row from the top left.
struct SpriteSheet {
    TextureHandle Texture;
    int Columns = 1;
    int Rows = 1;
    // Frames actually used (the last row may be partly empty); 0 means Columns * Rows.
    int FrameCount = 0;

    int Frames() const;
    // The frame's texture rectangle; frame numbers wrap, so an animation can count up forever.
    Rect FrameUv(int frame) const;
};

// What the components drew in one frame: the 3D scene seen by one camera (meshes, then lines) and
// the 2D layer over it. The backend renders it after the late-frame hooks; the headless backend
// keeps it for tests to read. Cleared when a frame begins.
class DrawList {
public:
    Camera View;
    SceneLighting Lighting;

    void Clear();

    void DrawMesh(MeshHandle mesh, const Material& material, const Matrix4& model);
    // Bones beyond MaxBones are dropped with a log line; the mesh still draws.
    void DrawSkinnedMesh(MeshHandle mesh, const Material& material, const Matrix4& model,
                         std::span<const Matrix4> bones);
    static constexpr std::size_t MaxBones = 64;

    void DrawLine(Vector3 from, Vector3 to, Color color);
    // A box of the given full extents, placed by the matrix.
    void DrawWireBox(const Matrix4& placement, Vector3 extents, Color color);
    // Three great circles.
    void DrawWireSphere(Vector3 center, float radius, Color color, int segments = 24);
    void DrawWireCircle(Vector3 center, float radius, Color color, int segments = 48);

    void DrawRect(const Rect& area, Color color);
    void DrawImage(TextureHandle texture, const Rect& area, Color tint = Color::White(),
                   const Rect& uv = {0.0f, 0.0f, 1.0f, 1.0f});
    void DrawNineSlice(TextureHandle texture, int textureWidth, int textureHeight,
                       const NineSliceBorders& borders, const Rect& area, Color tint = Color::White());
    void DrawSprite(const SpriteSheet& sheet, int frame, const Rect& area, Color tint = Color::White());
    // Quads drawn until the matching PopClip show only inside area (and inside any outer clip).
    void PushClip(const Rect& area);
    void PopClip();
    // Dropped when it lies wholly outside the current clip.
    void DrawQuad(UiQuad quad);

    std::span<const MeshDraw> Meshes() const { return meshes; }
    std::span<const Matrix4> Bones() const { return bones; }
    std::span<const LineVertex> Lines() const { return lines; }
    std::span<const UiQuad> Quads() const { return quads; }

private:
    std::vector<MeshDraw> meshes;
    std::vector<Matrix4> bones;
    std::vector<LineVertex> lines;
    std::vector<UiQuad> quads;
    std::vector<Rect> clips;
};

}  // namespace Velmor::Engine
