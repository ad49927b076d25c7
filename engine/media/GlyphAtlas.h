#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "engine/graphics/ImageData.h"
#include "engine/graphics/Rect.h"

namespace Velmor::Engine {

class Font;

// Where one rasterised glyph sits in the atlas and how it sits on the baseline.
struct AtlasGlyph {
    Rect Uv;             // in the atlas, 0 to 1
    float Width = 0.0f;  // pixels
    float Height = 0.0f;
    float BearingX = 0.0f;  // from the pen position to the bitmap's left edge
    float BearingY = 0.0f;  // from the baseline up to the bitmap's top edge
};

// Glyphs rasterised by FreeType on first use and packed in rows into one RGBA image (white, with the
// glyph's coverage as alpha), so a line of text is a list of textured quads of one texture.
class GlyphAtlas {
public:
    explicit GlyphAtlas(int width = 1024, int height = 1024);

    // Null when the glyph cannot be rendered or the atlas is full (logged once).
    const AtlasGlyph* Find(const Font& font, std::uint32_t glyphIndex);

    const ImageData& Image() const { return image; }
    // Changed since the last MarkUploaded.
    bool Dirty() const { return dirty; }
    void MarkUploaded() { dirty = false; }

private:
    ImageData image;
    std::map<std::pair<std::uint64_t, std::uint32_t>, AtlasGlyph> glyphs;
    int cursorX = 1;
    int cursorY = 1;
    int rowHeight = 0;
    bool dirty = true;
    bool fullReported = false;
};

}  // namespace Velmor::Engine
