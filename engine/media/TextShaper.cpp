/*
 * Turns a line of UTF-8 into positioned glyphs in display order. DecodeUtf8 yields code points and
 * their byte offsets; Shape has FriBidi assign each one an embedding level, groups equal levels
 * into runs and reorders the runs for display. HarfBuzz then shapes run after run while one pen
 * position moves across the line. The byte offsets lead each glyph's cluster back to the source
 * text.
 */
#include "engine/media/TextShaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <memory>

#include "engine/media/Font.h"

namespace Velmor::Engine {

namespace {

struct Run {
    std::size_t Start = 0;  // code point index
    std::size_t Length = 0;
    FriBidiLevel Level = 0;
};

struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

}  // namespace

// Each code point gets exactly one offset, so both outputs stay the same length. A bad sequence
// yields U+FFFD and moves on by one byte, so decoding resumes at the next byte: C0 80 is an
// overlong zero and gives two replacement characters, at offsets 0 and 1.
std::u32string TextShaper::DecodeUtf8(std::string_view text, std::vector<std::uint32_t>* offsets) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // an impossible lead.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xe  ? 3
                             : (lead >> 3) == 0x1e ? 4
                                                   : 0;
        char32_t code = 0xFFFD;
        if (length == 1) {
            code = lead;
        } else if (length > 1 && i + length <= text.size()) {
            // The shift leaves the payload bits of the lead byte. For C3 A9 the length is 2, the
            // mask 0x1f and the first value 3; adding the six bits 0x29 gives 0xE9.
            char32_t value = lead & (0x7f >> length);
            bool valid = true;
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xc0) != 0x80) {
                    valid = false;
                    break;
                }
                value = (value << 6) | (next & 0x3f);
            }
            // Overlong forms, surrogates and values past U+10FFFF are not characters.
            static constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (valid && value >= smallest[length] && value <= 0x10FFFF &&
                !(value >= 0xD800 && value <= 0xDFFF)) {
                code = value;
            } else {
                length = 1;
            }
        } else {
            length = 1;
        }
        if (offsets != nullptr) {
            offsets->push_back(static_cast<std::uint32_t>(i));
        }
        out.push_back(code);
        i += length;
    }
    return out;
}

ShapedText TextShaper::Shape(const Font& font, std::string_view text, TextDirection direction) {
    ShapedText shaped;
    std::vector<std::uint32_t> offsets;
    const std::u32string codes = DecodeUtf8(text, &offsets);
    // The empty line returns early, as the cluster lookup below needs at least one offset. Auto
    // counts as left to right here.
    if (codes.empty()) {
        shaped.RightToLeft = direction == TextDirection::RightToLeft;
        return shaped;
    }
    const auto count = static_cast<FriBidiStrIndex>(codes.size());
    std::vector<FriBidiChar> chars(codes.begin(), codes.end());
    std::vector<FriBidiCharType> types(codes.size());
    std::vector<FriBidiBracketType> brackets(codes.size());
    std::vector<FriBidiLevel> levels(codes.size());
    fribidi_get_bidi_types(chars.data(), count, types.data());
    fribidi_get_bracket_types(chars.data(), count, types.data(), brackets.data());
    FriBidiParType base = direction == TextDirection::LeftToRight   ? FRIBIDI_PAR_LTR
                          : direction == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                                    : FRIBIDI_PAR_ON;
    // base is also an output: for Auto, FriBidi replaces the neutral value with the direction it
    // found. A result of 0 means failure, and the line is then laid out as plain left to right.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &base, levels.data()) ==
        0) {
        std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
        base = FRIBIDI_PAR_LTR;
    }
    shaped.RightToLeft = FRIBIDI_IS_RTL(base);

    // Runs of one level, in logical order, then in display order: from the highest level down to the
    // lowest odd one, every stretch of runs at that level or above is reversed.
    std::vector<Run> runs;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (runs.empty() || runs.back().Level != levels[i]) {
            runs.push_back(Run{i, 0, levels[i]});
        }
        ++runs.back().Length;
    }
    FriBidiLevel highest = 0;
    FriBidiLevel lowestOdd = 255;
    for (const Run& run : runs) {
        highest = std::max(highest, run.Level);
        if (run.Level % 2 == 1) {
            lowestOdd = std::min(lowestOdd, run.Level);
        }
    }
    // Runs with levels 0, 1, 2, 1 show the effect: level 2 reverses a single run and changes
    // nothing, then level 1 reverses the last three together. Only the order of runs changes here;
    // HarfBuzz puts the glyphs inside a right-to-left run in visual order itself.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].Level < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < runs.size() && runs[end].Level >= level) {
                ++end;
            }
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }

    std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    const auto* utf32 = reinterpret_cast<const std::uint32_t*>(codes.data());
    float pen = 0.0f;
    for (const Run& run : runs) {
        // One buffer serves all runs; clearing drops the previous run's glyphs, direction and
        // script.
        hb_buffer_clear_contents(buffer.get());
        // The whole line goes in as context, so letters join across run edges as they should.
        hb_buffer_add_utf32(buffer.get(), utf32, static_cast<int>(codes.size()),
                            static_cast<unsigned>(run.Start), static_cast<int>(run.Length));
        const bool rtl = run.Level % 2 == 1;
        hb_buffer_set_direction(buffer.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // This fills in only what is still unset, such as the script, so the direction from the
        // bidi level stands.
        hb_buffer_guess_segment_properties(buffer.get());
        hb_shape(font.ShapingFont(), buffer.get(), nullptr, 0);
        unsigned int glyphCount = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &glyphCount);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &glyphCount);
        for (unsigned int g = 0; g < glyphCount; ++g) {
            ShapedGlyph glyph;
            glyph.GlyphIndex = infos[g].codepoint;
            // Clusters are code point indices into the whole line, because the whole line was
            // added, so they index offsets directly.
            const std::size_t cluster = std::min<std::size_t>(infos[g].cluster, offsets.size() - 1);
            glyph.Cluster = offsets[cluster];
            // Positions are divided by 64 to turn 26.6 fixed point into pixels: 640 becomes 10.
            glyph.X = pen + static_cast<float>(positions[g].x_offset) / 64.0f;
            // HarfBuzz counts y upwards while the screen counts it downwards, hence the sign.
            glyph.Y = -static_cast<float>(positions[g].y_offset) / 64.0f;
            glyph.Advance = static_cast<float>(positions[g].x_advance) / 64.0f;
            glyph.RightToLeft = rtl;
            pen += glyph.Advance;
            shaped.Glyphs.push_back(glyph);
        }
    }
    shaped.Width = pen;
    return shaped;
}

}  // namespace Velmor::Engine
