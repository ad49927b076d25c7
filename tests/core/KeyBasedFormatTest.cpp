/*
 * Checks a block format that finds fields by the hash of their name: a 32-bit block length, then
 * entries of key, length and value, with lengths counted in bits. KeyBasedSerializer writes the
 * fields between Start and Finish. KeyBasedDeserializer indexes the entries as it is constructed
 * and then reads them by name in whatever order the caller likes. Exact bytes pin the layout,
 * round trips cover the field kinds, and damaged blocks show which faults stop the indexing and
 * which appear only when a field is read.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ExtendString.h"
#include "core/Log.h"
#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"

using namespace Velmor;
using namespace Velmor::Serialization;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Members start at 0 but a missing field reads as -1, so a field lost on the way cannot be
// mistaken for one stored as 0.
struct MechRecord : IKeyBasedSerializable {
    std::int32_t Level = 0;
    std::int32_t AccPoints = 0;
    void Serialize(KeyBasedSerializer& s) const override {
        s.AddInt("Level", Level);
        s.AddInt("AccPoints", AccPoints);
    }
    void Deserialize(KeyBasedDeserializer& d) override {
        Level = d.ReadInt("Level", -1);
        AccPoints = d.ReadInt("AccPoints", -1);
    }
};

struct EmptyRecord : IKeyBasedSerializable {
    void Serialize(KeyBasedSerializer&) const override {}
    void Deserialize(KeyBasedDeserializer&) override {}
};

// The fields have to fit in 1024 bytes. The buffer is cut to the written size only after Finish,
// so the result has no trailing padding and can be compared whole.
Bytes Block(const std::function<void(KeyBasedSerializer&)>& fields, int startBit = 0) {
    Bytes buffer(1024, 0);
    Serializer s(buffer);
    s.Offset = startBit;
    KeyBasedSerializer k(s);
    k.Start();
    fields(k);
    k.Finish();
    buffer.resize(static_cast<std::size_t>(s.Size()));
    return buffer;
}

// Spells out expected bytes, lowest first, without going through the Serializer under test: 128
// becomes 80 00 00 00.
Bytes Le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Gives the key as an unsigned number for Le32; "Score" hashes to 0x85EF51E0 and is stored as E0
// 51 EF 85.
std::uint32_t Key(const char* name) {
    return static_cast<std::uint32_t>(ExtendString::GetHashCodeNet46(name));
}

TEST(KeyBasedFormat, GoldenBytes) {
    // The block length counts its own 32 bits, so a block with no fields has length 0x20, not 0.
    EXPECT_EQ(Block([](auto&) {}), (Bytes{0x20, 0, 0, 0}));
    // An entry's length covers itself and the value but not the key. An int therefore has entry
    // length 32 + 32 = 64 and takes 96 bits with its key, which makes the block 32 + 96 = 128.
    EXPECT_EQ(Block([](auto& k) { k.AddInt("Score", 5); }),
              Concat({Le32(0x20 + 96), {0xE0, 0x51, 0xEF, 0x85}, Le32(64), Le32(5)}));
    // A missing string is stored as a 32-bit -1 with no characters after it, so the entry is still
    // there and has length 64.
    EXPECT_EQ(Block([](auto& k) { k.AddString("Name", std::nullopt); }),
              Concat({Le32(32 + 96), Le32(Key("Name")), Le32(64), {0xFF, 0xFF, 0xFF, 0xFF}}));

    MechRecord mech;
    mech.Level = 3;
    mech.AccPoints = 40;
    // A nested group has the same shape as a block: its length of 224 is its own 32 bits plus two
    // int entries of 96. The outer block adds 32 for its length and 32 for the key, giving 288.
    EXPECT_EQ(Block([&](auto& k) { k.AddOther("MechData", mech); }),
              Concat({Le32(32 + 32 + 224), Le32(Key("MechData")), Le32(224), Le32(Key("Level")), Le32(64),
                      Le32(3), Le32(Key("AccPoints")), Le32(64), Le32(40)}));
}

TEST(KeyBasedFormat, ScalarsRoundTripAndMissingFieldsGiveDefaults) {
    const Bytes block = Block([](auto& k) {
        k.AddInt("Score", -7);
        k.AddByte("Kind", 200);
        k.AddBool("Tutorial", true);
        k.AddLong("Token", 0x1122334455667788);
        k.AddFloat("Ratio", 0.25f);
        k.AddDouble("Precise", 1.0 / 3.0);
        k.AddVector2("Axis", {1.0f, -1.0f});
        k.AddDateTime("ReadyAt", DateTime(637'000'000'000'000'000, DateTime::Kind::Utc));
        k.AddString("RawName", "Stavrin");
        k.AddBoolList("Flags", {true, false, true});
        k.AddIntArray("Counts", std::vector<std::int32_t>{4, 5});
        k.AddStringArray("Words", std::vector<std::optional<std::string>>{"a", std::nullopt});
    });
    Deserializer d(block);
    KeyBasedDeserializer k(d);
    EXPECT_EQ(k.ReadInt("Score", 0), -7);
    EXPECT_EQ(k.ReadByte("Kind", 0), 200);
    EXPECT_TRUE(k.ReadBool("Tutorial", false));
    EXPECT_EQ(k.ReadLong("Token", 0), 0x1122334455667788);
    EXPECT_EQ(k.ReadFloat("Ratio", 0), 0.25f);
    EXPECT_EQ(k.ReadDouble("Precise", 0), 1.0 / 3.0);
    EXPECT_EQ(k.ReadVector2("Axis", {}), Vector2(1.0f, -1.0f));
    const DateTime readyAt = k.ReadDateTime("ReadyAt", {});
    EXPECT_EQ(readyAt.Ticks, 637'000'000'000'000'000);
    // Only the ticks survive the trip: the value was written as Utc, so a caller that needs the
    // kind has to set it again.
    EXPECT_EQ(readyAt.kind, DateTime::Kind::Unspecified);
    EXPECT_EQ(k.ReadString("RawName", std::nullopt), "Stavrin");
    EXPECT_EQ(k.ReadBoolList("Flags"), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(k.ReadIntArray("Counts", 0), (std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(k.ReadStringArray("Words", 0), (std::vector<std::optional<std::string>>{"a", std::nullopt}));
    // Fields may be read again and in any order.
    EXPECT_EQ(k.ReadInt("Score", 0), -7);

    // A missing field has position -1, and each read then falls back to the default passed by the
    // caller.
    EXPECT_EQ(k.FieldPosition("Absent"), -1);
    EXPECT_EQ(k.ReadInt("Absent", 11), 11);
    EXPECT_EQ(k.ReadString("Absent", "fallback"), "fallback");
    EXPECT_TRUE(k.ReadBoolList("Absent").empty());
    // FinalOffset is in bits and, for a block starting at bit 0, equals the whole block's size.
    EXPECT_EQ(k.FinalOffset, static_cast<std::int32_t>(block.size() * 8));
}

TEST(KeyBasedFormat, IntArrayPadsToMinimumSize) {
    struct Case {
        std::vector<std::int32_t> stored;  // empty: not stored at all
        std::vector<std::int32_t> expected;
    };
    for (const Case& c :
         {Case{{}, {0, 0, 0}}, Case{{9}, {9, 0, 0}}, Case{{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}}) {
        const Bytes block = Block([&](auto& k) {
            if (!c.stored.empty()) {
                k.AddIntArray("Values", c.stored);
            }
        });
        Deserializer d(block);
        KeyBasedDeserializer k(d);
        // The 3 is a minimum, not a limit: {9} is padded to {9, 0, 0}, five values stay five, and
        // an absent field gives three zeros.
        EXPECT_EQ(k.ReadIntArray("Values", 3), c.expected);
    }
    const Bytes empty = Block([](auto&) {});
    Deserializer d(empty);
    KeyBasedDeserializer k(d);
    // String arrays are padded with missing strings, which stay distinct from strings of length
    // zero.
    EXPECT_EQ(k.ReadStringArray("Values", 2),
              (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));
}

TEST(KeyBasedFormat, ListsAndNestedRecords) {
    MechRecord first;
    first.Level = 1;
    MechRecord third;
    third.Level = 3;
    std::vector<const MechRecord*> withGap{&first, nullptr, &third};
    std::vector<std::unique_ptr<MechRecord>> empty;
    EmptyRecord nothing;
    const Bytes block = Block([&](auto& k) {
        // A list gives a null record a slot of its own, so the records after the gap keep their
        // positions.
        k.AddList("WithGap", withGap);
        k.AddList("Empty", empty);
        k.AddOther("Nothing", nothing);
        k.AddOther("Mech", first);
    });
    Deserializer d(block);
    KeyBasedDeserializer k(d);

    auto list = k.ReadList<MechRecord>("WithGap");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[0]->Level, 1);
    EXPECT_EQ((*list)[1], nullptr);
    EXPECT_EQ((*list)[2]->Level, 3);
    EXPECT_EQ((*list)[2]->AccPoints, 0);

    auto emptyList = k.ReadList<MechRecord>("Empty");
    ASSERT_TRUE(emptyList.has_value());
    EXPECT_TRUE(emptyList->empty());
    // An empty list is stored and comes back as a list with no items, whereas an absent one gives
    // no value, so callers can tell the two apart.
    EXPECT_FALSE(k.ReadList<MechRecord>("Absent").has_value());

    // A record that writes nothing leaves an empty group, which reads back as none.
    EXPECT_EQ(k.ReadOther<EmptyRecord>("Nothing"), nullptr);
    // The second template argument chooses the pointer type that takes ownership of the new
    // record.
    auto mech = k.ReadOther<MechRecord, std::shared_ptr<MechRecord>>("Mech");
    ASSERT_NE(mech, nullptr);
    EXPECT_EQ(mech->Level, 1);
    EXPECT_EQ(k.ReadOther<MechRecord>("Absent"), nullptr);
}

TEST(KeyBasedFormat, MissingRecordsInArraysOrFieldsCannotBeWritten) {
    Bytes buffer(256, 0);
    Serializer s(buffer);
    KeyBasedSerializer k(s);
    k.Start();
    std::vector<const MechRecord*> withGap{nullptr};
    // Unlike lists, arrays and single record fields have no way to mark a missing record, so the
    // writer throws.
    EXPECT_THROW(k.AddArray("Array", withGap), std::invalid_argument);
    EXPECT_THROW(k.AddOther("Mech", static_cast<const IKeyBasedSerializable*>(nullptr)),
                 std::invalid_argument);
}

TEST(KeyBasedFormat, UnknownEntriesArePassedOver) {
    const Bytes block = Block([](auto& k) {
        k.AddString("FromANewerVersion", "ignored");
        k.AddInt("Score", 12);
        k.AddIntArray("AlsoNew", std::vector<std::int32_t>{1, 2, 3});
        k.AddInt("Level", 4);
    });
    Deserializer d(block);
    KeyBasedDeserializer k(d);
    // Entries are looked up by key and unknown ones are stepped over by their length, so a reader
    // can take blocks holding fields it does not know.
    EXPECT_EQ(k.ReadInt("Score", 0), 12);
    EXPECT_EQ(k.ReadInt("Level", 0), 4);
}

TEST(KeyBasedFormat, EntriesCarryNoTypeAndWrongLengthsAreLogged) {
    std::vector<std::string> errors;
    Log::SetSink([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error) {
            errors.emplace_back(m);
        }
    });
    const Bytes block = Block([](auto& k) {
        k.AddFloat("Ratio", 1.0f);
        k.AddBool("Flag", true);
        // Leaves data behind the flag, since a 32-bit read starting at a bool reaches beyond the
        // bool's own value.
        k.AddInt("After", 0);
    });
    Deserializer d(block);
    KeyBasedDeserializer k(d);
    // Floats and ints have equal entry lengths, so the mix-up goes unnoticed and returns the raw
    // bits of 1.0f, 0x3F800000. Only a differing length is logged, and even that does not throw.
    EXPECT_EQ(k.ReadInt("Ratio", 0), static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(1.0f)));
    EXPECT_TRUE(errors.empty());
    k.ReadInt("Flag", 0);
    // The sink writes to the local vector, so it has to be removed before that vector goes out of
    // scope.
    Log::Reset();
    EXPECT_EQ(errors, std::vector<std::string>{"KeyBasedDeserializer.ReadInt with incorrect length"});
}

TEST(KeyBasedFormat, BlockOffByteAlignmentRoundTrips) {
    MechRecord mech;
    mech.Level = 5;
    mech.AccPoints = 6;
    Bytes buffer(256, 0);
    Serializer s(buffer);
    // Three leading bits push the block and everything nested in it off byte boundaries. The
    // reader must consume the same three bits before it constructs the deserializer, which starts
    // at the current offset.
    s.WriteBits(1, 3);
    KeyBasedSerializer k(s);
    k.Start();
    k.AddInt("Score", 77);
    k.AddOther("MechData", mech);
    k.AddString("RawName", "x");
    k.Finish();

    Deserializer d(buffer);
    EXPECT_EQ(d.ReadBits(3), 1);
    KeyBasedDeserializer r(d);
    EXPECT_EQ(r.ReadInt("Score", 0), 77);
    auto read = r.ReadOther<MechRecord>("MechData");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Level, 5);
    EXPECT_EQ(read->AccPoints, 6);
    EXPECT_EQ(r.ReadString("RawName", std::nullopt), "x");
}

TEST(KeyBasedFormat, TooShortBufferIndexesNothing) {
    const Bytes shortBuffer{0x20, 0x00};
    Deserializer d(shortBuffer);
    // Two bytes cannot hold the 32-bit length. This counts as a block without fields, so reads
    // give their defaults, unlike a complete but impossible length, which throws.
    KeyBasedDeserializer k(d);
    EXPECT_EQ(k.ReadInt("Score", 3), 3);
}

// One damaged block and the read that should expose it. A read that does nothing means that
// indexing alone has to fail. The name also becomes the test's name, so it must be unique and made
// of letters and digits.
struct Damage {
    const char* name;
    Bytes block;
    std::function<void(KeyBasedDeserializer&)> read;
};

// GoogleTest finds this overload by argument type and prints the name; otherwise it would dump the
// object's bytes.
void PrintTo(const Damage& c, std::ostream* os) {
    *os << c.name;
}

class DamagedBlock : public testing::TestWithParam<Damage> {};

// Construction and read both sit inside the expected throw, because some faults show while
// indexing and others only when a count or nested length is used.
TEST_P(DamagedBlock, IsReportedNotFollowed) {
    const Damage& c = GetParam();
    Deserializer d(c.block);
    EXPECT_THROW(
        {
            KeyBasedDeserializer k(d);
            c.read(k);
        },
        SerializationError);
}

const Bytes ScoreEntry = Concat({Le32(Key("Score")), Le32(64), Le32(5)});

// An intact block around one score entry is 32 + 96 = 128 bits long. A length of 136 passes the
// buffer's end, 16 is shorter than the length field itself, and 0xFFFFFF00 is -256 when read as
// signed. EntryPastBlock has enough bytes in the buffer, but its entry ends at 32 + 32 + 96 = 160,
// outside the block's 128. The cases with a real read have well-formed entries and fail on what is
// inside: a count the entry has no room for, a negative count, or a nested length of 8 that is
// below its own 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBlock,
    testing::Values(
        Damage{"BlockLengthPastBuffer", Concat({Le32(32 + 96 + 8), ScoreEntry}), [](auto&) {}},
        Damage{"BlockLengthBelowItsOwnField", Concat({Le32(16), ScoreEntry}), [](auto&) {}},
        Damage{"NegativeBlockLength", Concat({Le32(0xFFFFFF00u), ScoreEntry}), [](auto&) {}},
        Damage{"NegativeEntryLength", Concat({Le32(32 + 96), Le32(Key("Score")), Le32(0xFFFFFFC0u), Le32(5)}),
               [](auto&) {}},
        Damage{"ZeroEntryLength", Concat({Le32(32 + 96), Le32(Key("Score")), Le32(0), Le32(5)}),
               [](auto&) {}},
        Damage{"EntryPastBlock", Concat({Le32(32 + 96), Le32(Key("Score")), Le32(96), Le32(5), Le32(0)}),
               [](auto&) {}},
        Damage{"EntryHeaderCutOff", Concat({Le32(32 + 32), Le32(Key("Score"))}), [](auto&) {}},
        Damage{"DuplicateKey", Concat({Le32(32 + 192), ScoreEntry, ScoreEntry}), [](auto&) {}},
        Damage{"HugeListCount", Concat({Le32(32 + 96), Le32(Key("Items")), Le32(64), Le32(0x7FFFFFFF)}),
               [](KeyBasedDeserializer& k) { k.ReadList<MechRecord>("Items"); }},
        Damage{"NegativeArrayCount",
               Concat({Le32(32 + 96), Le32(Key("Counts")), Le32(64), Le32(0xFFFFFFFFu)}),
               [](KeyBasedDeserializer& k) { k.ReadIntArray("Counts", 0); }},
        Damage{"BoolListCountPastEntry",
               Concat({Le32(32 + 96 + 8), Le32(Key("Flags")), Le32(72), Le32(2), {1}}),
               [](KeyBasedDeserializer& k) { k.ReadBoolList("Flags"); }},
        Damage{"NestedGroupLengthDamaged",
               Concat({Le32(32 + 128), Le32(Key("MechData")), Le32(96), Le32(8), Le32(0)}),
               [](KeyBasedDeserializer& k) { k.ReadOther<MechRecord>("MechData"); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
