#pragma once

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Vector2f.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/GraphicsHandles.h"
#include "engine/media/GlyphAtlas.h"
#include "engine/media/TextShaper.h"

namespace Velmor::Engine {

class DrawList;
class Font;
class IGraphicsDevice;

enum class TextAlign : std::uint8_t { Left, Center, Right };

// Draws lines of text into a frame's 2D layer: shapes them (keeping the recent lines, since labels
// repeat from frame to frame), rasterises new glyphs into its atlas and uploads the atlas when it changed.
class TextRenderer {
public:
    explicit TextRenderer(IGraphicsDevice& device);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // position is the top of the line; align says whether it is the left end, the middle or the right end.
    void Draw(DrawList& frame, const Font& font, std::string_view text, Vector2f position, Color color,
              TextAlign align = TextAlign::Left, TextDirection direction = TextDirection::Auto);
    const ShapedText& Shape(const Font& font, std::string_view text,
                            TextDirection direction = TextDirection::Auto);

    TextureHandle AtlasTexture() const { return texture; }
    const GlyphAtlas& Atlas() const { return atlas; }

private:
    static constexpr std::size_t CacheSize = 512;
    struct Entry {
        std::string Key;
        ShapedText Shaped;
    };

    IGraphicsDevice& device;
    GlyphAtlas atlas;
    TextureHandle texture;
    std::list<Entry> recent;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> cache;
};

}  // namespace Velmor::Engine
