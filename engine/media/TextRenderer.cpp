/*
 * Turns text into textured quads in a DrawList. Draw takes the shaped line from Shape, which keeps
 * recent results in a list with a map pointing into it, then looks up each glyph in the atlas and
 * queues a quad. Finding glyphs can change the atlas, so the texture is brought up to date after
 * the loop.
 */
#include "engine/media/TextRenderer.h"

#include <cmath>

#include "engine/graphics/DrawList.h"
#include "engine/graphics/IGraphicsDevice.h"
#include "engine/media/Font.h"

namespace Velmor::Engine {

TextRenderer::TextRenderer(IGraphicsDevice& device)
    : device(device), texture(device.CreateTexture(atlas.Image(), TextureOptions{false, false, false})) {
    // The texture was just created from this image, so the first Draw need not upload it again.
    atlas.MarkUploaded();
}

TextRenderer::~TextRenderer() {
    if (texture) {
        device.DestroyTexture(texture);
    }
}

// The reference points into the cache and holds until later calls push the entry out, so callers
// should not store it.
const ShapedText& TextRenderer::Shape(const Font& font, std::string_view text, TextDirection direction) {
    std::string key = std::to_string(font.Id()) + ':' + std::to_string(static_cast<int>(direction)) + ':';
    key += text;
    if (const auto found = cache.find(key); found != cache.end()) {
        // Splicing moves the node without invalidating the iterator kept in the map.
        recent.splice(recent.begin(), recent, found->second);
        return found->second->Shaped;
    }
    if (recent.size() >= CacheSize) {
        // The map entry goes first, since its key is read from the list node that is then removed.
        cache.erase(recent.back().Key);
        recent.pop_back();
    }
    recent.push_front(Entry{key, TextShaper::Shape(font, text, direction)});
    cache.emplace(std::move(key), recent.begin());
    return recent.front().Shaped;
}

void TextRenderer::Draw(DrawList& frame, const Font& font, std::string_view text, Vector2f position,
                        Color color, TextAlign align, TextDirection direction) {
    const ShapedText& shaped = Shape(font, text, direction);
    float left = position.x;
    if (align == TextAlign::Center) {
        left -= shaped.Width * 0.5f;
    } else if (align == TextAlign::Right) {
        left -= shaped.Width;
    }
    // Whole pixels keep the glyphs sharp.
    left = std::round(left);
    const float baseline = std::round(position.y + font.Ascent());
    for (const ShapedGlyph& glyph : shaped.Glyphs) {
        const AtlasGlyph* placed = atlas.Find(font, glyph.GlyphIndex);
        // Glyphs without a picture, such as spaces, need no quad; their advance is already in the
        // next glyph's X.
        if (placed == nullptr || placed->Width <= 0.0f) {
            continue;
        }
        UiQuad quad;
        quad.Area = {left + glyph.X + placed->BearingX, baseline + glyph.Y - placed->BearingY, placed->Width,
                     placed->Height};
        quad.Uv = placed->Uv;
        quad.Tint = color;
        quad.Texture = texture;
        frame.DrawQuad(quad);
    }
    if (atlas.Dirty()) {
        device.UpdateTexture(texture, atlas.Image());
        atlas.MarkUploaded();
    }
}

}  // namespace Velmor::Engine
