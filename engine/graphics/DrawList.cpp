/*
 * Records a frame's drawing as flat arrays for a graphics device to read later; nothing is
 * rendered here. Skinned meshes append their bone matrices to one shared array and keep an offset
 * and count into it. The wire shapes all reduce to DrawLine, which adds vertices in pairs, and the
 * 2D helpers all end in DrawQuad, which applies the innermost clip. Clips affect only quads
 * recorded while they are pushed, so PushClip and PopClip must bracket the drawing they limit.
 */
#include "engine/graphics/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/Logger.h"

namespace Velmor::Engine {

int SpriteSheet::Frames() const {
    // Column and row counts below 1 are taken as 1, so the result is at least 1 and FrameUv can
    // use it as a divisor. A FrameCount larger than the grid is cut to the grid.
    const int cells = std::max(Columns, 1) * std::max(Rows, 1);
    return FrameCount > 0 ? std::min(FrameCount, cells) : cells;
}

Rect SpriteSheet::FrameUv(int frame) const {
    const int columns = std::max(Columns, 1);
    const int rows = std::max(Rows, 1);
    const int count = Frames();
    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again: with 6 frames, frame 7 gives 1 and frame -1 gives 5.
    const int index = ((frame % count) + count) % count;
    const float width = 1.0f / static_cast<float>(columns);
    const float height = 1.0f / static_cast<float>(rows);
    // In a sheet of 4 columns and 2 rows, frame 5 is column 1 of row 1, so its rectangle starts at
    // (0.25, 0.5) and measures 0.25 by 0.5.
    return {static_cast<float>(index % columns) * width, static_cast<float>(index / columns) * height, width,
            height};
}

// View and Lighting keep their values. Emptying the clip stack too stops an unmatched PushClip
// from cutting the next frame's quads.
void DrawList::Clear() {
    meshes.clear();
    bones.clear();
    lines.clear();
    quads.clear();
    clips.clear();
}

void DrawList::DrawMesh(MeshHandle mesh, const Material& material, const Matrix4& model) {
    if (!mesh) {
        return;
    }
    meshes.push_back(MeshDraw{mesh, material, model, 0, 0});
}

void DrawList::DrawSkinnedMesh(MeshHandle mesh, const Material& material, const Matrix4& model,
                               std::span<const Matrix4> palette) {
    if (!mesh) {
        return;
    }
    // The palette is cut before it is copied, so the stored BoneCount matches the number of
    // matrices appended.
    if (palette.size() > MaxBones) {
        Logger::Warning("A skinned mesh has " + std::to_string(palette.size()) + " bones; only " +
                        std::to_string(MaxBones) + " are used");
        palette = palette.first(MaxBones);
    }
    // The offset is read before the insert, while the size still equals the index of this draw's
    // first matrix: palettes of 20 and then 30 bones start at 0 and 20. The palette must not be a
    // view of this same array, because a vector cannot insert a range of its own elements.
    const auto first = static_cast<std::uint32_t>(bones.size());
    bones.insert(bones.end(), palette.begin(), palette.end());
    meshes.push_back(MeshDraw{mesh, material, model, first, static_cast<std::uint32_t>(palette.size())});
}

void DrawList::DrawLine(Vector3 from, Vector3 to, Color color) {
    lines.push_back({from, color});
    lines.push_back({to, color});
}

void DrawList::DrawWireBox(const Matrix4& placement, Vector3 extents, Color color) {
    const Vector3 h = extents * 0.5f;
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the signs of x, y and z, so corner 5 (binary 101) is (+x, -y, +z).
        // The edge table relies on this numbering.
        corners[i] = placement.TransformPoint({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    }
    // Two corners share an edge when their numbers differ in one bit: the first four edges run
    // along x, the next four along y and the last four along z.
    static constexpr int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                         {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : edges) {
        DrawLine(corners[edge[0]], corners[edge[1]], color);
    }
}

// The circle lies flat in the XZ plane around center. Fewer than 3 segments are raised to 3, which
// also keeps the step from dividing by zero.
void DrawList::DrawWireCircle(Vector3 center, float radius, Color color, int segments) {
    segments = std::max(segments, 3);
    const float step = 6.28318530718f / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a = step * static_cast<float>(i);
        const float b = step * static_cast<float>(i + 1);
        DrawLine(center + Vector3{std::cos(a), 0.0f, std::sin(a)} * radius,
                 center + Vector3{std::cos(b), 0.0f, std::sin(b)} * radius, color);
    }
}

void DrawList::DrawWireSphere(Vector3 center, float radius, Color color, int segments) {
    segments = std::max(segments, 3);
    const float step = 6.28318530718f / static_cast<float>(segments);
    // Each step adds one line to each of the circles in the XY, XZ and YZ planes, so the default
    // 24 segments record 72 lines, or 144 vertices.
    for (int i = 0; i < segments; ++i) {
        const float ca = std::cos(step * static_cast<float>(i)) * radius;
        const float sa = std::sin(step * static_cast<float>(i)) * radius;
        const float cb = std::cos(step * static_cast<float>(i + 1)) * radius;
        const float sb = std::sin(step * static_cast<float>(i + 1)) * radius;
        DrawLine(center + Vector3{ca, sa, 0.0f}, center + Vector3{cb, sb, 0.0f}, color);
        DrawLine(center + Vector3{ca, 0.0f, sa}, center + Vector3{cb, 0.0f, sb}, color);
        DrawLine(center + Vector3{0.0f, ca, sa}, center + Vector3{0.0f, cb, sb}, color);
    }
}

void DrawList::DrawRect(const Rect& area, Color color) {
    DrawQuad(UiQuad{area, {0.0f, 0.0f, 1.0f, 1.0f}, color, {}, std::nullopt});
}

void DrawList::DrawImage(TextureHandle texture, const Rect& area, Color tint, const Rect& uv) {
    DrawQuad(UiQuad{area, uv, tint, texture, std::nullopt});
}

void DrawList::DrawNineSlice(TextureHandle texture, int textureWidth, int textureHeight,
                             const NineSliceBorders& borders, const Rect& area, Color tint) {
    // The texture size is a divisor below, so it must be positive.
    if (textureWidth <= 0 || textureHeight <= 0 || area.Empty()) {
        return;
    }
    const float tw = static_cast<float>(textureWidth);
    const float th = static_cast<float>(textureHeight);
    // Borders wider than the area shrink in proportion, so the corners never overlap.
    const float horizontal = borders.Left + borders.Right;
    const float vertical = borders.Top + borders.Bottom;
    // With left and right borders of 20 and an area 30 wide, the scale is 30 / 40 = 0.75: both
    // borders become 15 and the middle column has no width left.
    const float sx = horizontal > area.Width ? area.Width / horizontal : 1.0f;
    const float sy = vertical > area.Height ? area.Height / vertical : 1.0f;
    const float xs[4] = {area.X, area.X + borders.Left * sx, area.Right() - borders.Right * sx, area.Right()};
    const float ys[4] = {area.Y, area.Y + borders.Top * sy, area.Bottom() - borders.Bottom * sy,
                         area.Bottom()};
    // Texture positions use the unscaled borders, so a shrunken corner still shows its whole part
    // of the image.
    const float us[4] = {0.0f, borders.Left / tw, 1.0f - borders.Right / tw, 1.0f};
    const float vs[4] = {0.0f, borders.Top / th, 1.0f - borders.Bottom / th, 1.0f};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect cell{xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]};
            if (cell.Empty()) {
                continue;
            }
            DrawQuad(UiQuad{cell,
                            {us[column], vs[row], us[column + 1] - us[column], vs[row + 1] - vs[row]},
                            tint,
                            texture,
                            std::nullopt});
        }
    }
}

void DrawList::DrawSprite(const SpriteSheet& sheet, int frame, const Rect& area, Color tint) {
    DrawQuad(UiQuad{area, sheet.FrameUv(frame), tint, sheet.Texture, std::nullopt});
}

void DrawList::PushClip(const Rect& area) {
    // Each entry is already cut by the one below it, so the top of the stack alone is the full
    // clip and popping it restores the outer one.
    clips.push_back(clips.empty() ? area : clips.back().Intersect(area));
}

void DrawList::PopClip() {
    // Calling pop_back on an empty vector is undefined, so an unmatched call only logs.
    if (clips.empty()) {
        Logger::Warning("PopClip without a PushClip");
        return;
    }
    clips.pop_back();
}

void DrawList::DrawQuad(UiQuad quad) {
    if (!clips.empty()) {
        const Rect& clip = clips.back();
        if (clip.Intersect(quad.Area).Empty()) {
            return;
        }
        // Area and Uv stay whole; the limit travels with the quad for the renderer to apply. A
        // quad that brings its own Clip keeps only the part it shares with the stack's clip.
        quad.Clip = quad.Clip ? quad.Clip->Intersect(clip) : clip;
    }
    quads.push_back(quad);
}

}  // namespace Velmor::Engine
