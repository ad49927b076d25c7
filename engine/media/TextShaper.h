#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmor::Engine {

class Font;

enum class TextDirection : std::uint8_t {
    // From the first strong letter: a line that starts in Arabic or Hebrew reads right to left.
    Auto,
    LeftToRight,
    RightToLeft,
};

struct ShapedGlyph {
    std::uint32_t GlyphIndex = 0;
    // Byte offset in the text of the first character this glyph shows.
    std::uint32_t Cluster = 0;
    // Pen position of the glyph's origin on the baseline, in pixels from the line's left edge.
    float X = 0.0f;
    float Y = 0.0f;
    float Advance = 0.0f;
    bool RightToLeft = false;
};

// One line laid out left to right as it appears on screen.
struct ShapedText {
    std::vector<ShapedGlyph> Glyphs;
    float Width = 0.0f;
    bool RightToLeft = false;  // the line's base direction
};

// Lays out one line of UTF-8 text: FriBidi splits it into runs of one direction and orders them
// for display, HarfBuzz shapes each run (Arabic joining, ligatures, marks, kerning). Bytes that are
// not UTF-8 show as the replacement character.
class TextShaper {
public:
    static ShapedText Shape(const Font& font, std::string_view text,
                            TextDirection direction = TextDirection::Auto);
    // The code points of the text; invalid bytes become U+FFFD, each at its own byte offset.
    static std::u32string DecodeUtf8(std::string_view text, std::vector<std::uint32_t>* offsets = nullptr);
};

}  // namespace Velmor::Engine
