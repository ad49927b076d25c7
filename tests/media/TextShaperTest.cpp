#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/DrawList.h"
#include "engine/graphics/IGraphicsDevice.h"
#include "engine/media/Font.h"
#include "engine/media/TextRenderer.h"
#include "engine/media/TextShaper.h"
#include "tests/media/MediaFixture.h"

namespace Velmor::Engine::Testing {
namespace {

class TextShaperTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = Font::Load(ShippedFont(), 24, error);
        ASSERT_NE(font, nullptr) << error;
    }

    std::vector<std::uint32_t> Clusters(const ShapedText& shaped) const {
        std::vector<std::uint32_t> clusters;
        for (const ShapedGlyph& glyph : shaped.Glyphs) {
            clusters.push_back(glyph.Cluster);
        }
        return clusters;
    }
    // The font's plain glyph of each code point, in the order given.
    std::vector<std::uint32_t> Plain(std::u32string codes) const {
        std::vector<std::uint32_t> glyphs;
        for (char32_t code : codes) {
            glyphs.push_back(font->GlyphFor(code));
        }
        return glyphs;
    }
    static std::vector<std::uint32_t> Glyphs(const ShapedText& shaped) {
        std::vector<std::uint32_t> glyphs;
        for (const ShapedGlyph& glyph : shaped.Glyphs) {
            glyphs.push_back(glyph.GlyphIndex);
        }
        return glyphs;
    }
    static void ExpectLaidOutLeftToRight(const ShapedText& shaped) {
        for (std::size_t i = 1; i < shaped.Glyphs.size(); ++i) {
            EXPECT_GE(shaped.Glyphs[i].X, shaped.Glyphs[i - 1].X) << "glyph " << i;
        }
    }

    std::unique_ptr<Font> font;
};

TEST_F(TextShaperTest, LatinReadsLeftToRightInTheOrderTyped) {
    const ShapedText shaped = TextShaper::Shape(*font, "Velmor");
    EXPECT_FALSE(shaped.RightToLeft);
    EXPECT_EQ(Glyphs(shaped), Plain(U"Velmor"));
    EXPECT_EQ(Clusters(shaped), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    ExpectLaidOutLeftToRight(shaped);
    EXPECT_GT(shaped.Width, 50.0f);
}

TEST_F(TextShaperTest, HebrewShowsItsLastLetterOnTheLeft) {
    // shin, lamed, vav, final mem: two bytes each.
    const ShapedText shaped = TextShaper::Shape(*font, "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    EXPECT_TRUE(shaped.RightToLeft);
    EXPECT_EQ(Glyphs(shaped), Plain(U"\u05dd\u05d5\u05dc\u05e9"));
    EXPECT_EQ(Clusters(shaped), (std::vector<std::uint32_t>{6, 4, 2, 0}));
    ExpectLaidOutLeftToRight(shaped);
}

TEST_F(TextShaperTest, ArabicJoinsItsLettersAndReadsRightToLeft) {
    // seen, lam, alef, meem ("salaam"), two bytes each.
    const ShapedText shaped = TextShaper::Shape(*font, "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85");
    EXPECT_TRUE(shaped.RightToLeft);
    // From the left: the meem, lam and alef as one ligature, the seen. Alef never joins the letter after
    // it, so the meem stands alone; the seen joins the lam and takes its initial form.
    EXPECT_EQ(Clusters(shaped), (std::vector<std::uint32_t>{6, 2, 0}));
    ASSERT_EQ(shaped.Glyphs.size(), 3u);
    EXPECT_EQ(shaped.Glyphs[0].GlyphIndex, font->GlyphFor(U'\u0645'));
    for (char32_t letter : {U'\u0644', U'\u0627'}) {
        EXPECT_NE(shaped.Glyphs[1].GlyphIndex, font->GlyphFor(letter));
    }
    EXPECT_NE(shaped.Glyphs[2].GlyphIndex, font->GlyphFor(U'\u0633'));
    for (const ShapedGlyph& glyph : shaped.Glyphs) {
        EXPECT_NE(glyph.GlyphIndex, 0u) << "a letter the font lacks";
        EXPECT_TRUE(glyph.RightToLeft);
    }
    ExpectLaidOutLeftToRight(shaped);
}

TEST_F(TextShaperTest, MixedLinesOrderEachRunByItsOwnDirection) {
    struct Case {
        const char* Name;
        const char* Text;
        TextDirection Direction;
        std::vector<std::uint32_t> Clusters;
        bool RightToLeft;
    };
    const Case cases[] = {
        // Latin, a Hebrew word, Latin: the word alone is reversed.
        {"Hebrew inside Latin",
         "ab \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d cd",
         TextDirection::Auto,
         {0, 1, 2, 9, 7, 5, 3, 11, 12, 13},
         false},
        // A Hebrew line with a number: the number keeps its own order, at the left end.
        {"number in Hebrew",
         "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 42",
         TextDirection::Auto,
         {9, 10, 8, 6, 4, 2, 0},
         true},
        // Forced right to left, Latin letters still read left to right inside their run.
        {"Latin forced right to left", "ab", TextDirection::RightToLeft, {0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const ShapedText shaped = TextShaper::Shape(*font, c.Text, c.Direction);
        EXPECT_EQ(Clusters(shaped), c.Clusters);
        EXPECT_EQ(shaped.RightToLeft, c.RightToLeft);
        ExpectLaidOutLeftToRight(shaped);
    }
}

TEST_F(TextShaperTest, BytesThatAreNotUtf8ShowAsReplacementCharacters) {
    struct Case {
        const char* Name;
        std::string Text;
        std::u32string Codes;
    };
    const Case cases[] = {
        {"stray byte",
         "a\xff"
         "b",
         U"a\ufffd"
         "b"},
        {"cut sequence", "a\xd7", U"a\ufffd"},
        {"overlong slash", "\xc0\xaf", U"\ufffd\ufffd"},
        {"surrogate", "\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},
        {"four bytes", "\xf0\x9f\x98\x80", U"\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TextShaper::DecodeUtf8(c.Text), c.Codes);
        const ShapedText shaped = TextShaper::Shape(*font, c.Text);
        EXPECT_FALSE(shaped.Glyphs.empty());
    }
    EXPECT_TRUE(TextShaper::Shape(*font, "").Glyphs.empty());
}

TEST_F(TextShaperTest, FontsThatCannotBeOpenedSayWhy) {
    std::string error;
    EXPECT_EQ(Font::Load(Fixture("no-such-font.ttf"), 16, error), nullptr);
    EXPECT_NE(error.find("no-such-font.ttf"), std::string::npos) << error;
    EXPECT_EQ(Font::Load(Fixture("beep.wav"), 16, error), nullptr);
    EXPECT_NE(error.find("not a font"), std::string::npos) << error;
    EXPECT_EQ(Font::Load(ShippedFont(), 0, error), nullptr);
    EXPECT_EQ(Font::FromBytes({}, 16, error), nullptr);
}

TEST_F(TextShaperTest, TheRendererPlacesOneQuadPerVisibleGlyphOnOneAtlas) {
    NullGraphicsDevice device;
    TextRenderer renderer(device);
    DrawList frame;
    renderer.Draw(frame, *font, "A B", {100, 50}, Color::White(), TextAlign::Right);
    // The space has no pixels: no quad.
    ASSERT_EQ(frame.Quads().size(), 2u);
    // Copies: drawing more may move the list's quads.
    const UiQuad a = frame.Quads()[0];
    const UiQuad b = frame.Quads()[1];
    EXPECT_EQ(a.Texture, renderer.AtlasTexture());
    EXPECT_TRUE(renderer.AtlasTexture());
    EXPECT_LT(a.Area.X, b.Area.X);
    EXPECT_LE(b.Area.Right(), 100.5f) << "right-aligned text ends at the position";
    EXPECT_GE(a.Area.Y, 50.0f);
    EXPECT_LE(a.Area.Bottom(), 50.0f + font->Ascent() + 1.0f) << "capitals sit on the baseline";
    // Drawing the same text again adds no glyph to the atlas.
    EXPECT_FALSE(renderer.Atlas().Dirty());
    renderer.Draw(frame, *font, "BA", {0, 0}, Color::White());
    EXPECT_FALSE(renderer.Atlas().Dirty());
    EXPECT_EQ(frame.Quads()[2].Uv, b.Uv);
}

}  // namespace
}  // namespace Velmor::Engine::Testing
