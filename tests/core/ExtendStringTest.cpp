/*
 * Pins the string hashes and text conversions to known results, including for malformed text. The
 * Net46 hash is checked through both its UTF-8 and UTF-16 forms, which must agree for a name to
 * give the same key.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ExtendString.h"
#include "core/Utf16.h"

using namespace Velmor;

namespace {

TEST(ExtendString, FieldNameKeys) {
    struct Case {
        const char* name;
        std::uint32_t key;
    };
    for (const Case& c : {Case{"Score", 0x85EF51E0}, Case{"Level", 0x5F10BC4C}, Case{"RawName", 0xCFE0E7E7},
                          Case{"Id", 0x111C3611}, Case{"abc", 0x418632AA}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<std::uint32_t>(ExtendString::GetHashCodeNet46(c.name)), c.key);
        EXPECT_EQ(ExtendString::GetHashCodeNet46(ToUtf16(c.name)), ExtendString::GetHashCodeNet46(c.name));
    }
}

TEST(ExtendString, HashStopsAtANulUnit) {
    // The explicit length of 5 keeps the NUL and the units after it in the string; without it the
    // literal would already end at "ab".
    EXPECT_EQ(ExtendString::GetHashCodeNet46(std::u16string(u"ab\0cd", 5)),
              ExtendString::GetHashCodeNet46("ab"));
    EXPECT_EQ(ExtendString::GetHashCodeNet46(std::u16string(u"a\0", 2)), ExtendString::GetHashCodeNet46("a"));
}

TEST(ExtendString, NonAsciiNamesHashTheirUtf16Units) {
    EXPECT_EQ(ExtendString::GetHashCodeNet46("\xC3\xA9t\xC3\xA9"),
              ExtendString::GetHashCodeNet46(u"\u00E9t\u00E9"));
}

TEST(ExtendString, Net35Hash) {
    EXPECT_EQ(ExtendString::GetHashCodeNet35(u""), 0);
    // With a as 97 and b as 98 this is 97 * 31 + 98 = 3105.
    EXPECT_EQ(ExtendString::GetHashCodeNet35(u"ab"), 'a' * 31 + 'b');
}

TEST(ExtendString, ToCamelCase) {
    EXPECT_EQ(ExtendString::ToCamelCase("epic"), "Epic");
    EXPECT_EQ(ExtendString::ToCamelCase("Gold"), "Gold");
    EXPECT_EQ(ExtendString::ToCamelCase("x"), "X");
    EXPECT_THROW(ExtendString::ToCamelCase(""), std::invalid_argument);
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(ToUtf16("a\xFF"
                      "b"),
              u"a\uFFFDb");
    // A three-byte sequence cut off after two bytes gives one replacement for each byte, not one
    // for the whole.
    EXPECT_EQ(ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");
    EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(ToUtf8(ToUtf16("\xF0\x9F\x98\x80 ok")), "\xF0\x9F\x98\x80 ok");
}

}  // namespace
