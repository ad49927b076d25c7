/*
 * Fixes the wire format of the bit-level serializer and shows that the deserializer is its exact
 * inverse. Both work on a byte buffer through a cursor, Offset, counted in bits, so a value may
 * start in the middle of a byte. One group of tests compares literal bytes, which catches a format
 * change that a round trip would miss, and another round-trips values at each bit alignment. The
 * rest cover failure: a read or write that does not fit throws SerializationError and leaves the
 * cursor where it was.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "core/serialization/Deserializer.h"
#include "core/serialization/ExtendSerializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"

using namespace Velmor;
using namespace Velmor::Serialization;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Runs the writer over a zeroed buffer of the given size and trims the result to the bytes used. A
// size too small for the output makes the writer throw.
Bytes Write(std::size_t size, const std::function<void(Serializer&)>& write) {
    Bytes buffer(size, 0);
    Serializer s(buffer);
    write(s);
    buffer.resize(static_cast<std::size_t>(s.Size()));
    return buffer;
}

struct ByteExample {
    const char* name;
    std::function<void(Serializer&)> write;
    Bytes expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of dumping the
// raw bytes of the struct.
void PrintTo(const ByteExample& c, std::ostream* os) {
    *os << c.name;
}

class SerializerBytes : public testing::TestWithParam<ByteExample> {};

TEST_P(SerializerBytes, WritesExactBytes) {
    EXPECT_EQ(Write(64, GetParam().write), GetParam().expected);
}

// Integers are little-endian. A string is a 32-bit count of UTF-16 units followed by the units, so
// the accented letter plus the emoji counts 3, the emoji being a surrogate pair. A missing string
// is a count of -1, which keeps it distinct from an empty one with count 0.
INSTANTIATE_TEST_SUITE_P(
    Examples, SerializerBytes,
    testing::Values(
        ByteExample{"IntThenBool",
                    [](Serializer& s) {
                        s.AddInt(1);
                        s.AddBool(true);
                    },
                    {0x01, 0x00, 0x00, 0x00, 0x01}},
        ByteExample{"OneBitThenByte",
                    [](Serializer& s) {
                        // Bits fill each byte from the lowest upwards. The single 1 takes bit 0
                        // and 0xAB lands one place higher: 0xAB shifted left by 1 is 0x156, plus 1
                        // is 0x157, stored as 0x57, 0x01.
                        s.WriteBits(1, 1);
                        s.AddByte(0xAB);
                    },
                    {0x57, 0x01}},
        ByteExample{"String",
                    [](Serializer& s) { s.AddString("abc"); },
                    {0x03, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}},
        ByteExample{
            "MissingString", [](Serializer& s) { s.AddString(std::nullopt); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        ByteExample{"EmptyString", [](Serializer& s) { s.AddString(""); }, {0x00, 0x00, 0x00, 0x00}},
        ByteExample{"NonAsciiStringAsUtf16",
                    [](Serializer& s) { s.AddString("\xC3\xA9\xF0\x9F\x98\x80"); },
                    {0x03, 0x00, 0x00, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE}},
        ByteExample{"FloatOne", [](Serializer& s) { s.AddFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        ByteExample{"NegativeShort", [](Serializer& s) { s.AddShort(-2); }, {0xFE, 0xFF}},
        ByteExample{"LongLittleEndian",
                    [](Serializer& s) { s.AddLong(0x0102030405060708); },
                    {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}}),
    [](const auto& info) { return info.param.name; });

TEST(Serializer, SizeRoundsUpAndBitExampleReadsBack) {
    Bytes buffer(5, 0);
    Serializer s(buffer);
    s.AddInt(1);
    s.AddBool(true);
    // A bool takes a whole byte, so 32 plus 8 bits make exactly 5 bytes.
    EXPECT_EQ(s.Size(), 5);

    Bytes bits(2, 0);
    Serializer b(bits);
    b.WriteBits(1, 1);
    b.AddByte(0xAB);
    // Nine bits are in use, and Size rounds them up to 2 bytes.
    EXPECT_EQ(b.Offset, 9);
    EXPECT_EQ(b.Size(), 2);
    Deserializer d(bits);
    EXPECT_EQ(d.ReadBits(1), 1);
    EXPECT_EQ(d.ReadByte(), 0xAB);
}

// Every value type written after a prefix of 0 to 7 bits reads back exactly, and the bits of
// the prefix survive.
TEST(Serializer, EveryTypeRoundTripsAtEveryBitOffset) {
    // The low bits of these NaNs must survive, which shows that floats travel as raw bit patterns.
    const float nanWithPayload = std::bit_cast<float>(0x7FC0'1234u);
    const double doubleNanWithPayload = std::bit_cast<double>(0x7FF8'0000'0000'BEEFull);
    for (int shift = 0; shift < 8; ++shift) {
        SCOPED_TRACE(shift);
        // Starting from all ones means a writer that only sets bits, without clearing the zero
        // ones, fails here.
        Bytes buffer(128, 0xFF);
        Serializer s(buffer);
        // The prefix alternates 0, 1, 0 and so on, so a later write that spills backwards into it
        // shows up on reading.
        for (int i = 0; i < shift; ++i) {
            s.WriteBits(static_cast<std::uint8_t>(i & 1), 1);
        }
        s.AddByte(0xA5);
        s.AddBool(true);
        s.AddBool(false);
        s.AddShort(-12345);
        s.AddChar(u'\u20AC');
        s.AddInt(std::numeric_limits<std::int32_t>::min());
        s.AddLong(-0x123456789ABCDEF0);
        s.AddFloat(-0.0f);
        s.AddFloat(nanWithPayload);
        s.AddDouble(3.141592653589793);
        s.AddDouble(doubleNanWithPayload);
        s.AddString("mech");
        s.AddString(std::nullopt);
        ExtendSerializer::AddVector2(s, {1.5f, -2.5f});
        ExtendSerializer::AddVector3(s, {1.0f, 2.0f, 3.0f});
        ExtendSerializer::AddQuaternion(s, {0.1f, 0.2f, 0.3f, 0.9f});
        s.WriteBits(0x5, 3);
        const std::int32_t written = s.Offset;

        // Reads must mirror the writes in order and type, since the stream carries no tags.
        Deserializer d(buffer);
        for (int i = 0; i < shift; ++i) {
            EXPECT_EQ(d.ReadBits(1), i & 1);
        }
        EXPECT_EQ(d.ReadByte(), 0xA5);
        EXPECT_TRUE(d.ReadBool());
        EXPECT_FALSE(d.ReadBool());
        EXPECT_EQ(d.ReadShort(), -12345);
        EXPECT_EQ(d.ReadChar(), u'\u20AC');
        EXPECT_EQ(d.ReadInt(), std::numeric_limits<std::int32_t>::min());
        EXPECT_EQ(d.ReadLong(), -0x123456789ABCDEF0);
        // Compared as bits because -0.0 equals 0.0 and a NaN equals nothing, not even itself.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(d.ReadFloat()), 0x8000'0000u);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(d.ReadFloat()), 0x7FC0'1234u);
        EXPECT_EQ(d.ReadDouble(), 3.141592653589793);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(d.ReadDouble()), 0x7FF8'0000'0000'BEEFull);
        EXPECT_EQ(d.ReadString(), "mech");
        EXPECT_EQ(d.ReadString(), std::nullopt);
        EXPECT_EQ(ExtendDeserializer::ReadVector2(d), Vector2(1.5f, -2.5f));
        EXPECT_EQ(ExtendDeserializer::ReadVector3(d), btVector3(1.0f, 2.0f, 3.0f));
        const btQuaternion q = ExtendDeserializer::ReadQuaternion(d);
        EXPECT_EQ(q.x(), 0.1f);
        EXPECT_EQ(q.w(), 0.9f);
        EXPECT_EQ(d.ReadBits(3), 0x5);
        // Equal cursors show that each read consumed as many bits in total as were written.
        EXPECT_EQ(d.Offset, written);
    }
}

TEST(Serializer, AnyNonZeroByteReadsAsTrue) {
    // The writer stores 1 for true, but the reader accepts 0x02 and 0x80 as well.
    const Bytes buffer{0x02, 0x80, 0x00};
    Deserializer d(buffer);
    EXPECT_TRUE(d.ReadBool());
    EXPECT_TRUE(d.ReadBool());
    EXPECT_FALSE(d.ReadBool());
}

TEST(Serializer, PeekLeavesTheCursor) {
    const Bytes buffer{0x2A, 0x00, 0x00, 0x00, 0x07};
    Deserializer d(buffer);
    EXPECT_EQ(d.PeekInt(), 42);
    EXPECT_EQ(d.Offset, 0);
    EXPECT_EQ(d.ReadInt(), 42);
    // The peek starts at the cursor, now 32 bits in, and must leave it there.
    EXPECT_EQ(d.PeekByte(), 7);
    EXPECT_EQ(d.Offset, 32);
}

struct PastTheEnd {
    const char* name;
    Bytes buffer;
    int startBit;
    std::function<void(Deserializer&)> read;
};

void PrintTo(const PastTheEnd& c, std::ostream* os) {
    *os << c.name;
}

class ReadPastTheEnd : public testing::TestWithParam<PastTheEnd> {};

TEST_P(ReadPastTheEnd, FailsDetectablyAndKeepsTheCursor) {
    const auto& c = GetParam();
    Deserializer d(c.buffer);
    // The cursor is set directly, which lets the cases start off alignment, before the buffer or
    // beyond it.
    d.Offset = c.startBit;
    EXPECT_THROW(c.read(d), SerializationError);
    // A failed read must not consume anything, even when the string's count was readable and only
    // its units were missing.
    EXPECT_EQ(d.Offset, c.startBit);
}

// The off-alignment case starts at bit 9 of 16 and needs 8 more, ending at 17, one bit too far.
// The string with count 2 has bytes for a single unit only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadPastTheEnd,
    testing::Values(
        PastTheEnd{"IntWithThreeBytesLeft", {1, 2, 3}, 0, [](Deserializer& d) { d.ReadInt(); }},
        PastTheEnd{"ByteOffAlignmentAtLastByte", {1, 2}, 9, [](Deserializer& d) { d.ReadByte(); }},
        PastTheEnd{"BitsOnEmptyBuffer", {}, 0, [](Deserializer& d) { d.ReadBits(1); }},
        PastTheEnd{"NegativeOffset", {1, 2, 3, 4}, -8, [](Deserializer& d) { d.ReadByte(); }},
        PastTheEnd{"OffsetBeyondBuffer", {1, 2}, 64, [](Deserializer& d) { d.ReadBool(); }},
        // A count of 0x7FFFFFFF units must fail before anything is allocated.
        PastTheEnd{"HugeStringCount",
                   {0xFF, 0xFF, 0xFF, 0x7F, 0x61, 0x00},
                   0,
                   [](Deserializer& d) { d.ReadString(); }},
        PastTheEnd{"StringCountOneTooMany",
                   {0x02, 0x00, 0x00, 0x00, 0x61, 0x00},
                   0,
                   [](Deserializer& d) { d.ReadString(); }},
        PastTheEnd{"LongInSevenBytes", {1, 2, 3, 4, 5, 6, 7}, 0, [](Deserializer& d) { d.ReadLong(); }}),
    [](const auto& info) { return info.param.name; });

TEST(Serializer, WritePastTheEndThrowsAndWritesNothing) {
    // The 0xEE fill makes a partial write visible: three of the four bytes of the int would fit.
    Bytes buffer(3, 0xEE);
    Serializer s(buffer);
    EXPECT_THROW(s.AddInt(7), SerializationError);
    EXPECT_EQ(s.Offset, 0);
    EXPECT_EQ(buffer, Bytes(3, 0xEE));
    EXPECT_THROW(s.AddString("abcdef"), SerializationError);
    EXPECT_EQ(buffer, Bytes(3, 0xEE));

    // A default-constructed serializer has no room, so even one byte is refused.
    Serializer empty;
    EXPECT_THROW(empty.AddByte(1), SerializationError);
}

TEST(Serializer, BitCountOutsideOneToEightIsRejected) {
    Bytes buffer(4, 0);
    Serializer s(buffer);
    // Bits come from a single byte, so a count of 0 or 9 is an error rather than being clamped.
    EXPECT_THROW(s.WriteBits(0, 0), SerializationError);
    EXPECT_THROW(s.WriteBits(0, 9), SerializationError);
    Deserializer d(buffer);
    EXPECT_THROW(d.ReadBits(9), SerializationError);
}

TEST(Serializer, RewritingAnAlignedFieldReplacesOnlyItsBytes) {
    Bytes buffer(12, 0);
    Serializer s(buffer);
    s.AddInt(1);
    s.AddInt(2);
    s.AddInt(3);
    // Offset is in bits, so 32 is the start of the second int. Writing -1 there sets all of its
    // bits, and the neighbours 1 and 3 must not change.
    s.Offset = 32;
    s.AddInt(-1);
    Deserializer d(buffer);
    EXPECT_EQ(d.ReadInt(), 1);
    EXPECT_EQ(d.ReadInt(), -1);
    EXPECT_EQ(d.ReadInt(), 3);
}

}  // namespace
