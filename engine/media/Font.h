#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace Velmor::Engine {

// One font file at one pixel size: the FreeType face and its HarfBuzz shaping font.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Null, with the reason in error, for a missing or unreadable file or a size outside 1..512.
    static std::unique_ptr<Font> Load(const std::filesystem::path& file, int pixelSize, std::string& error);
    static std::unique_ptr<Font> FromBytes(std::vector<std::uint8_t> bytes, int pixelSize,
                                           std::string& error);

    int PixelSize() const { return pixelSize; }
    // Pixels above and below the baseline, and between two baselines.
    float Ascent() const;
    float Descent() const;
    float LineHeight() const;
    // The font's glyph for a code point; 0 when it has none.
    std::uint32_t GlyphFor(char32_t codePoint) const;
    // Distinct for every font object of the process, so caches can key on it.
    std::uint64_t Id() const { return id; }

    FT_FaceRec_* Face() const { return face; }
    hb_font_t* ShapingFont() const { return shapingFont; }

private:
    Font() = default;
    static std::unique_ptr<Font> Open(std::vector<std::uint8_t> bytes, int pixelSize, std::string& error);

    std::vector<std::uint8_t> bytes;  // FreeType reads the face from here for its whole life
    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* face = nullptr;
    hb_font_t* shapingFont = nullptr;
    int pixelSize = 0;
    std::uint64_t id = 0;
};

}  // namespace Velmor::Engine
