/*
 * Fixes the 20-byte form of an input, its round trip at different bit offsets, the treatment of
 * odd or short bytes, and which fields count as activity. Sample and SampleBytes are the same
 * input in memory and as bytes, so a change to one needs the matching change in the other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/gameplay/GameInput.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"

using namespace Velmor;
using namespace Velmor::Serialization;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The four tick bytes all differ, and so do the two stick axes, so swapped bytes or axes show up
// in a comparison.
GameInput Sample() {
    GameInput input;
    input.Tick = 0x01020304;
    input.Present = true;
    input.AttackLeft = true;
    input.AttackRight = false;
    input.AttackRanged = true;
    input.Hold = true;
    input.MoveAction = PlayerAction::DashLeft;
    input.Axis2D = {1.0f, -0.5f};
    input.Win = false;
    input.Lose = true;
    return input;
}

// Bytes 0 to 3 hold the tick, lowest byte first, 4 to 8 the flags from Present to Hold, 9 the
// move, 10 to 17 the two floats, and 18 and 19 Win and Lose. For example, 1.0f is 0x3F800000 and
// appears as 00 00 80 3F.
const Bytes SampleBytes{0x04, 0x03, 0x02, 0x01, 1,    1,    0,    1,    1, 3,
                        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xBF, 0, 1};

TEST(GameInput, TwentyByteForm) {
    // Filled with 0xCC so that a byte the serializer skips cannot pass for a false flag. Offset
    // counts bits: 20 * 8 = 160.
    Bytes buffer(GameInput::SizeInBytes, 0xCC);
    Serializer s(buffer);
    Sample().Serialize(s);
    EXPECT_EQ(s.Offset, 160);
    EXPECT_EQ(buffer, SampleBytes);
}

// Inputs follow projectile records in a state packet, so they must survive any bit shift.
TEST(GameInput, RoundTripsAtEveryBitOffset) {
    for (int shift = 0; shift < 8; ++shift) {
        // The spare bytes make room for the shift: at shift 7 the record ends at bit 167, which is
        // inside the 21st byte.
        Bytes buffer(GameInput::SizeInBytes + 2, 0);
        Serializer s(buffer);
        s.Offset = shift;
        Sample().Serialize(s);
        EXPECT_EQ(s.Offset, shift + 160);
        Deserializer d(buffer);
        d.Offset = shift;
        GameInput read;
        read.Deserialize(d);
        EXPECT_EQ(read, Sample()) << "shift " << shift;
    }
}

TEST(GameInput, FlagBytesAreTrueWhenNonZeroAndRewriteAsOne) {
    Bytes bytes = SampleBytes;
    bytes[4] = 2;      // Present
    bytes[18] = 0x80;  // Win
    Deserializer d(bytes);
    GameInput read;
    read.Deserialize(d);
    EXPECT_TRUE(read.Present);
    EXPECT_TRUE(read.Win);
    Bytes again(GameInput::SizeInBytes, 0);
    Serializer s(again);
    read.Serialize(s);
    // The stored 2 and 0x80 come back as 1, so reading and rewriting a record does not always
    // reproduce its source bytes.
    EXPECT_EQ(again[4], 1);
    EXPECT_EQ(again[18], 1);
}

TEST(GameInput, MoveActionKeepsTheRawByte) {
    Bytes bytes = SampleBytes;
    bytes[9] = 200;
    Deserializer d(bytes);
    GameInput read;
    read.Deserialize(d);
    // No action has the number 200, yet the read keeps it, so code using a deserialized MoveAction
    // cannot assume a defined value.
    EXPECT_EQ(static_cast<int>(read.MoveAction), 200);
    EXPECT_FALSE(read.Dash());
}

TEST(GameInput, ShortInputFailsDetectably) {
    const Bytes bytes(SampleBytes.begin(), SampleBytes.end() - 1);
    Deserializer d(bytes);
    GameInput read;
    EXPECT_THROW(read.Deserialize(d), SerializationError);
}

TEST(GameInput, IsEmpty) {
    struct Case {
        const char* name;
        void (*change)(GameInput&);
        bool empty;
    };
    // Among the moves shown only the dash counts as activity. A stick value of 0.01 is already
    // enough, so IsEmpty applies no dead zone of that size.
    const Case cases[] = {
        {"Default", [](GameInput&) {}, true},
        {"TickAndPresentDoNotCount",
         [](GameInput& i) {
             i.Tick = 9;
             i.Present = true;
         },
         true},
        {"WalkActionDoesNotCount", [](GameInput& i) { i.MoveAction = PlayerAction::WalkForward; }, true},
        {"Dash", [](GameInput& i) { i.MoveAction = PlayerAction::DashLeft; }, false},
        {"AttackLeft", [](GameInput& i) { i.AttackLeft = true; }, false},
        {"AttackRight", [](GameInput& i) { i.AttackRight = true; }, false},
        {"AttackRanged", [](GameInput& i) { i.AttackRanged = true; }, false},
        {"Hold", [](GameInput& i) { i.Hold = true; }, false},
        {"Stick",
         [](GameInput& i) {
             i.Axis2D = {0.0f, 0.01f};
         },
         false},
        {"Win", [](GameInput& i) { i.Win = true; }, false},
        {"Lose", [](GameInput& i) { i.Lose = true; }, false},
    };
    for (const Case& c : cases) {
        GameInput input;
        c.change(input);
        EXPECT_EQ(input.IsEmpty(), c.empty) << c.name;
    }
}

TEST(GameInput, ClearOneTimeActionsAndMakeIdle) {
    GameInput input = Sample();
    // Only the move and the three attacks are cleared; Hold and the stick describe something still
    // being held, so they stay.
    input.ClearOneTimeActions();
    EXPECT_EQ(input.MoveAction, PlayerAction::None);
    EXPECT_FALSE(input.AttackLeft || input.AttackRight || input.AttackRanged);
    EXPECT_TRUE(input.Hold);
    EXPECT_EQ(input.Axis2D, Vector2(1.0f, -0.5f));
    EXPECT_TRUE(input.Lose);
    EXPECT_TRUE(input.Present);
    EXPECT_EQ(input.Tick, Sample().Tick);

    input = Sample();
    input.MakeIdle();
    EXPECT_TRUE(input.IsEmpty());
    EXPECT_TRUE(input.Present);
    EXPECT_EQ(input.Tick, Sample().Tick);
}

TEST(GameInput, ToString) {
    GameInput input;
    EXPECT_EQ(input.ToString(), "Not present");
    input = Sample();
    // The tick 0x01020304 prints as 16909060. Lose is set in the sample but does not appear in the
    // text.
    EXPECT_EQ(input.ToString(),
              "Tick: 16909060, AttackLeft: True, AttackRight: False, AttackRanged: True, Hold: True, "
              "MoveAction: DashLeft, Axis2D: (1.00, -0.50)");
}

}  // namespace
