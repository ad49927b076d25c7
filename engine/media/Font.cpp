/*
 * Opens a font from a file or from memory and keeps the FreeType library, the face and the
 * HarfBuzz font under one owner. Load and FromBytes both go through Open, which creates the three
 * in that order; when a step fails it returns null and the destructor releases what exists so far.
 * The metrics come from the face at the size set in Open.
 */
#include "engine/media/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <atomic>

#include "engine/FileRead.h"

namespace Velmor::Engine {

namespace {

std::atomic<std::uint64_t> nextFontId{1};
// Font files are small; anything bigger is not a font we ship.
constexpr std::uintmax_t MaxFontBytes = 64u * 1024u * 1024u;

}  // namespace

// Release runs in reverse order of creation: the shaping font holds a reference to the face, and
// the face belongs to the library. The bytes member is destroyed after this body, so the face's
// data outlives the face.
Font::~Font() {
    if (shapingFont != nullptr) {
        hb_font_destroy(shapingFont);
    }
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
    }
}

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, int pixelSize, std::string& error) {
    auto bytes = ReadFileBytes(file, MaxFontBytes, error);
    if (!bytes) {
        error = "the font: " + error;
        return nullptr;
    }
    auto font = Open(std::move(*bytes), pixelSize, error);
    if (font == nullptr) {
        error = file.string() + ": " + error;
    }
    return font;
}

std::unique_ptr<Font> Font::FromBytes(std::vector<std::uint8_t> bytes, int pixelSize, std::string& error) {
    return Open(std::move(bytes), pixelSize, error);
}

std::unique_ptr<Font> Font::Open(std::vector<std::uint8_t> bytes, int pixelSize, std::string& error) {
    if (pixelSize < 1 || pixelSize > 512) {
        error = "a font size must be from 1 to 512 pixels";
        return nullptr;
    }
    if (bytes.empty() || bytes.size() > MaxFontBytes) {
        error = "not a font file";
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->bytes = std::move(bytes);
    if (FT_Init_FreeType(&font->library) != 0) {
        error = "the font library does not start";
        return nullptr;
    }
    if (FT_New_Memory_Face(font->library, font->bytes.data(), static_cast<FT_Long>(font->bytes.size()), 0,
                           &font->face) != 0) {
        font->face = nullptr;
        error = "not a font file";
        return nullptr;
    }
    // This must precede the creation of the HarfBuzz font, which takes its scale from the face's
    // current size. A width of 0 means the same as the height.
    if (FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        error = "the font has no size " + std::to_string(pixelSize);
        return nullptr;
    }
    font->shapingFont = hb_ft_font_create_referenced(font->face);
    font->pixelSize = pixelSize;
    // Taken only on success and counted from 1, so the default 0 never names an opened font.
    font->id = nextFontId++;
    return font;
}

float Font::Ascent() const {
    // FreeType gives size metrics in 64ths of a pixel: 1184 becomes 18.5.
    return static_cast<float>(face->size->metrics.ascender) / 64.0f;
}

float Font::Descent() const {
    // The descender is normally negative, below the baseline, so the sign is flipped: -320 gives
    // 5.
    return -static_cast<float>(face->size->metrics.descender) / 64.0f;
}

float Font::LineHeight() const {
    return static_cast<float>(face->size->metrics.height) / 64.0f;
}

std::uint32_t Font::GlyphFor(char32_t codePoint) const {
    return FT_Get_Char_Index(face, static_cast<FT_ULong>(codePoint));
}

}  // namespace Velmor::Engine
