/*
 * Renders a glyph the first time it is asked for, copies its coverage into the next free place of
 * a shared image and remembers where it went. Glyphs fill a row from left to right, and the next
 * row starts below the tallest one of the current row. Places are not given back, so the image
 * only fills up. Storing a glyph sets dirty, which stays set until MarkUploaded.
 */
#include "engine/media/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/Logger.h"
#include "engine/media/Font.h"

namespace Velmor::Engine {

namespace {

// Empty space around each glyph, so linear filtering never bleeds a neighbour in.
constexpr int Padding = 1;

}  // namespace

GlyphAtlas::GlyphAtlas(int width, int height) : image(width, height, Color::Clear()) {
    // A white texel at the corner lets untextured quads share the atlas texture.
    for (int y = 0; y < Padding; ++y) {
        for (int x = 0; x < Padding; ++x) {
            image.SetPixel(x, y, Color::White());
        }
    }
}

const AtlasGlyph* GlyphAtlas::Find(const Font& font, std::uint32_t glyphIndex) {
    // The font's id is part of the key because glyph indices are only meaningful within one font,
    // and the same index at another size is another bitmap.
    const auto key = std::make_pair(font.Id(), glyphIndex);
    if (const auto found = glyphs.find(key); found != glyphs.end()) {
        return &found->second;
    }
    FT_Face face = font.Face();
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER) != 0) {
        return nullptr;
    }
    // The slot belongs to the face and is overwritten by its next glyph load, so everything needed
    // is copied out before returning.
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    // In an image 1024 wide, a glyph of 30 at cursorX 1000 needs 1031, so it wraps; with cursorY 1
    // and rowHeight 20 the new row starts at 22.
    if (cursorX + width + Padding > image.Width) {
        cursorX = Padding;
        cursorY += rowHeight + Padding;
        rowHeight = 0;
    }
    if (width + 2 * Padding > image.Width || cursorY + height + Padding > image.Height) {
        if (!fullReported) {
            Logger::Warning("The glyph atlas is full; some text is not drawn");
            fullReported = true;
        }
        return nullptr;
    }
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (int y = 0; y < height; ++y) {
            // Rows are stepped by pitch, since FreeType may pad them beyond the visible width.
            const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            for (int x = 0; x < width; ++x) {
                // Mono bitmaps hold eight pixels per byte, highest bit first: x = 10 reads bit 5
                // of byte 1, giving 0 or 255.
                const int coverage = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY
                                         ? row[x]
                                         : ((row[x / 8] >> (7 - x % 8)) & 1) * 255;
                std::uint8_t* p = image.Pixels.data() +
                                  (static_cast<std::size_t>(cursorY + y) * image.Width + cursorX + x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(coverage);
            }
        }
    }
    AtlasGlyph glyph;
    const float w = static_cast<float>(image.Width);
    const float h = static_cast<float>(image.Height);
    glyph.Uv = {static_cast<float>(cursorX) / w, static_cast<float>(cursorY) / h,
                static_cast<float>(width) / w, static_cast<float>(height) / h};
    glyph.Width = static_cast<float>(width);
    glyph.Height = static_cast<float>(height);
    glyph.BearingX = static_cast<float>(slot->bitmap_left);
    glyph.BearingY = static_cast<float>(slot->bitmap_top);
    cursorX += width + Padding;
    rowHeight = std::max(rowHeight, height);
    dirty = true;
    // Map nodes do not move on insertion, so pointers returned earlier stay valid as more glyphs
    // are added.
    return &glyphs.emplace(key, glyph).first->second;
}

}  // namespace Velmor::Engine
