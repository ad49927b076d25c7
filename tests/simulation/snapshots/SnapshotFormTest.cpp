/*
 * Pins down the binary form of the snapshot records at the level of single bits and checks what is
 * lost on the way through it. Helpers build records with telling values, Write turns one into
 * bytes plus an exact bit count, and Read builds a new record from those bytes. Round-trip tests
 * compare the record read back with a copy whose untransmitted fields have been cleared, while
 * layout tests compare raw bits with hand-written tables of offsets. Further tests cover
 * projectiles that break byte alignment, lists too long for their count, truncated input, and the
 * text dump and difference output built on the same records.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "simulation/snapshots/GameState.h"
#include "simulation/synctest/HeadlessBattle.h"

using namespace Velmor;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Serializes one record into a fresh buffer and returns just the bytes used. When bits is given it
// receives the serializer's offset, which counts bits, so callers can also see a record that ends
// partway through a byte.
template <typename T>
Bytes Write(const T& record, std::int32_t* bits = nullptr) {
    // Zero filling makes untouched bits read as 0, so two writes of equal records can be compared
    // byte for byte. The records written here stay far below 4096 bytes; the largest, two fighters
    // with three projectiles each, takes 3926 bits, or 491 bytes.
    Bytes buffer(4096, 0);
    Serialization::Serializer s(buffer);
    record.Serialize(s);
    if (bits != nullptr) {
        *bits = s.Offset;
    }
    // Unlike Offset, Size is taken as a byte count. The trim must keep a last byte that is only
    // partly used: 2514 bits need 315 bytes, not 314.
    buffer.resize(static_cast<std::size_t>(s.Size()));
    return buffer;
}

// The counterpart of Write. It reads into a new record, so a field missing from the bytes cannot
// keep a value from an earlier read, and a SerializationError from short data passes through to
// the caller. The optional bits result tells how far the reader got, which shows whether it used
// up exactly what was written.
template <typename T>
T Read(const Bytes& bytes, std::int32_t* bits = nullptr) {
    Serialization::Deserializer d(bytes);
    T record;
    record.Deserialize(d);
    if (bits != nullptr) {
        *bits = d.Offset;
    }
    return record;
}

// Fills the fields of every tail whatever the name, a combination that no single name's byte form
// carries. That is what lets a round trip show which fields were dropped: a lost field comes back
// as zero, false or None instead of the value set here.
StateSnapshot FullState(PlayerStateName name) {
    StateSnapshot s;
    s.Name = name;
    s.StartTick = 1234;
    s.OriginalStartTick = 1200;
    s.Finished = true;
    s.PlayerAction = PlayerAction::HeavyAttack2;
    s.Duration = 17;
    s.PushBackFactor = 0.225f;
    s.HitTakenPlayerAction = PlayerAction::Attack3;
    s.Direction = {0.5f, 0.0f, -0.5f};
    s.KnockBackFactor = 1.5f;
    s.MoveDirection = {1.0f, 0.0f, 0.0f};
    s.Succeeded = true;
    s.RotatePlayerTowardsLock = true;
    s.RivalPositionOnStart = {2.0f, 0.0f, 2.0f};
    return s;
}

// The shared sample fighter: no projectiles, two triggers, four hit-volume flags and one modifier.
// The list sizes matter, because the 87 bytes outside the state record that several tests count on
// depend on them; a third trigger, for instance, would add six bytes.
PlayerSnapshot Fighter() {
    PlayerSnapshot p = PlayerSnapshot::EmptySnapshot();
    p.Id = 7;
    p.Position = {1.5f, 0.0f, -2.25f};
    p.Rotation = {0.0f, 0.38268343f, 0.0f, 0.9238795f};
    p.Health = 812.5f;
    p.LastHitDamage = 31.25f;
    p.AlreadyHit = true;
    // The later expiration comes first, so the comparison after a round trip also shows that the
    // list keeps its order and is not sorted by tick.
    p.Triggers = {{113, TriggerType::Dash, PlayerAction::DashLeft},
                  {110, TriggerType::AttackLeft, PlayerAction::None}};
    p.ActiveHitboxes = {true, false, false, true};
    p.FreezeFrameLeft = 9;
    p.Holding = true;
    p.InputAxis2D = {-0.25f, 0.75f};
    ModifierSnapshot bleeding;
    bleeding.StartTick = 300;
    bleeding.OriginalStartTick = 290;
    bleeding.Finished = true;
    // These must differ from the default, or the tests could not tell that the bleeding numbers
    // are dropped.
    bleeding.BleedingSnapshot = {5.0f, 150};
    p.Modifiers = {bleeding};
    p.State = FullState(PlayerStateName::Walk);
    return p;
}

// Varies with the index so that neighbours in a list differ: even ones are grenades and odd ones
// rockets, number 1 has an explosion tick while the others hold -1, and number 2 has already hit.
// A list read back in the wrong order or from a wrong bit therefore does not compare equal.
EmissionSnapshot Projectile(std::int32_t index) {
    EmissionSnapshot e;
    e.EmissionType = index % 2 == 0 ? EmissionType::Grenade : EmissionType::Rocket;
    e.ActionStartTick = 400 + index;
    e.Index = index;
    e.StartPosition = {0.25f, 1.5f, -0.75f};
    e.StartTick = 410;
    e.ExplodeTick = index == 1 ? 455 : -1;
    e.DeathTick = 510;
    e.PlayerAction = PlayerAction::GrenadeAttack;
    e.Speed = {0.0f, 5.656854f, 5.656854f};
    e.AlreadyHit = index == 2;
    return e;
}

// What a record reads back as: the bleeding numbers never travel.
PlayerSnapshot OnTheWire(PlayerSnapshot p) {
    // The parameter is a copy, so the caller's record keeps its numbers. State tails are not
    // cleared here; a test whose state carries fields foreign to its name must clear those itself.
    for (ModifierSnapshot& m : p.Modifiers) {
        m.BleedingSnapshot = {};
    }
    return p;
}

// One state name with the size of its state record and the groups of tail fields expected to
// survive. A false flag means the test expects that group to come back cleared.
struct TailCase {
    PlayerStateName Name;
    // Bytes of the state record on the wire.
    std::int32_t Size;
    bool Stun, KnockDown, Walk, Attack, GrabStart;
};

// Runs the round trip once for each row of the table below.
class StateTail : public testing::TestWithParam<TailCase> {};

// Which tail fields survive the byte round trip, by state name.
TEST_P(StateTail, RoundTripKeepsOnlyTheNamesTail) {
    const TailCase& c = GetParam();
    PlayerSnapshot p = Fighter();
    p.State = FullState(c.Name);
    std::int32_t bits = 0;
    const Bytes bytes = Write(p, &bits);
    // Everything but the state record is 87 bytes long here (two triggers, one modifier).
    EXPECT_EQ(bits, (41 + c.Size + 1 + 1 + 12 + 5 + 4 + 1 + 8 + 1 + 13) * 8);

    const PlayerSnapshot back = Read<PlayerSnapshot>(bytes);
    // Starts from the full state and clears each group the name does not carry. For Walk, only
    // MoveDirection is left next to the common fields, while the stun, knock-down, attack and grab
    // groups go back to zero, false or None.
    StateSnapshot expected = p.State;
    if (!c.Stun) {
        expected.Duration = 0;
        expected.PushBackFactor = 0.0f;
        expected.HitTakenPlayerAction = PlayerAction::None;
    }
    if (!c.KnockDown) {
        expected.Direction = {0.0f, 0.0f, 0.0f};
        expected.KnockBackFactor = 0.0f;
    }
    if (!c.Walk) {
        expected.MoveDirection = {0.0f, 0.0f, 0.0f};
    }
    if (!c.Attack) {
        expected.RotatePlayerTowardsLock = false;
        expected.RivalPositionOnStart = {0.0f, 0.0f, 0.0f};
    }
    if (!c.GrabStart) {
        expected.Succeeded = false;
    }
    EXPECT_EQ(back.State, expected);
    // Comparing the whole fighter, not just its state, catches a tail of the wrong length: the
    // reader would then start the projectile count and everything behind it at the wrong byte.
    PlayerSnapshot rest = OnTheWire(p);
    rest.State = expected;
    EXPECT_EQ(back, rest);
    // Writing the reduced record again gives the same bytes, so the dropped fields have no
    // influence on the binary form and a second trip loses nothing more.
    EXPECT_EQ(Write(back), bytes);
}

// Each size is the eleven common bytes plus the tail: stun adds 4 + 4 + 1 for 20, knock-down 12 +
// 4 for 27, Walk 12 for 23, Attack 1 + 12 for 24 and GrabStart 1 for 12. The rows are listed by
// hand, so a new state name is not tested until it gets one.
INSTANTIATE_TEST_SUITE_P(
    EveryName, StateTail,
    testing::Values(TailCase{PlayerStateName::Idle, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::WakeUp, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::KnockDown, 27, false, true, false, false, false},
                    // The dying knock-down and the grab share their parents' records in memory only.
                    TailCase{PlayerStateName::KnockDownDead, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::OutOfStamina, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::BlockStun, 20, true, false, false, false, false},
                    TailCase{PlayerStateName::HitStun, 20, true, false, false, false, false},
                    TailCase{PlayerStateName::Walk, 23, false, false, true, false, false},
                    TailCase{PlayerStateName::Dash, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::Attack, 24, false, false, false, true, false},
                    TailCase{PlayerStateName::Lose, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::Victory, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::Block, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::GrabStart, 12, false, false, false, false, true},
                    TailCase{PlayerStateName::Grab, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::GrabReceive, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::GrabWhiff, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::GrabTech, 11, false, false, false, false, false},
                    TailCase{PlayerStateName::BlockStart, 11, false, false, false, false, false}),
    [](const testing::TestParamInfo<TailCase>& info) { return std::string(EnumName(info.param.Name)); });

// Spot checks against literal byte values, using an Idle state because it has no tail. The state
// then fills bytes 41 to 51, and the lists start at 52.
TEST(PlayerSnapshotForm, FieldsSitWhereTheServerExpectsThem) {
    PlayerSnapshot p = Fighter();
    p.State = FullState(PlayerStateName::Idle);
    const Bytes b = Write(p);
    // The sum is 98 bytes. It has to be an assertion that ends the test, since the indexing below
    // does no bounds check.
    ASSERT_EQ(b.size(), 41u + 11 + 1 + 1 + 12 + 5 + 4 + 1 + 8 + 1 + 13);
    EXPECT_EQ((Bytes{b.begin(), b.begin() + 4}), (Bytes{7, 0, 0, 0}));
    EXPECT_EQ(b[40], 1);     // AlreadyHit
    EXPECT_EQ(b[41], 0);     // state name
    EXPECT_EQ(b[42], 0xD2);  // StartTick 1234, little-endian
    EXPECT_EQ(b[51], 9);     // state action HeavyAttack2
    EXPECT_EQ(b[52], 0);     // no projectiles
    EXPECT_EQ(b[53], 2);     // two triggers
    // One trigger takes six bytes: the expiration 113 as four bytes, then the type Dash as 2 and
    // the action DashLeft as 3. The second follows at byte 60, which puts the hit-volume count at
    // 66.
    EXPECT_EQ((Bytes{b.begin() + 54, b.begin() + 60}), (Bytes{113, 0, 0, 0, 2, 3}));
    EXPECT_EQ((Bytes{b.begin() + 66, b.begin() + 71}), (Bytes{4, 1, 0, 0, 1}));  // always 4 flags
    EXPECT_EQ(b[84], 1);  // one modifier, name as an int32
    EXPECT_EQ((Bytes{b.begin() + 85, b.begin() + 89}), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(b.back(), 1);  // its finished flag ends the record
}

// One field of a record's binary form: where it starts and how wide it is, in units of `Unit` bits,
// and the bits it must hold (a float by its bit pattern, an enumeration by its value).
struct Field {
    const char* Name;
    std::int32_t At;
    std::int32_t Size;
    std::uint32_t Value;
};

// Compares floats by exact pattern with no tolerance, so even the sign of a zero counts.
std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// The stream's bits [offset, offset + count), least significant first.
std::uint32_t BitsAt(const Bytes& bytes, std::int32_t offset, std::int32_t count) {
    // Works bit by bit, so a field may start anywhere and cross bytes. Eight bits from offset 1
    // take bits 1 to 7 of the first byte as the low seven bits of the result, and bit 0 of the
    // second byte as its highest. The count must not exceed 32, the width of the result.
    std::uint32_t value = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t bit = offset + i;
        // A field reaching past the end throws here, which fails the test instead of reading
        // foreign memory.
        const auto byte = bytes.at(static_cast<std::size_t>(bit / 8));
        value |= static_cast<std::uint32_t>((byte >> (bit % 8)) & 1u) << i;
    }
    return value;
}

// The fields, one after the other with no gap, fill the whole record and each holds its value: a
// dump of every bit, which a round trip cannot give (two fields of one width swapped round-trip
// as well as they sit).
void ExpectLayout(const Bytes& bytes, std::int32_t writtenBits, std::int32_t unit,
                  const std::vector<Field>& fields) {
    // Where the next field must start, in units like the table and not in bits.
    std::int32_t next = 0;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.Name);
        // Checks the table itself before the data: the field at 9 with size 32 must be followed by
        // one at 41. A mismatch leaves this function at once, since the later offsets would mean
        // nothing, but the calling test goes on.
        ASSERT_EQ(f.At, next) << "the table leaves a gap or an overlap";
        EXPECT_EQ(BitsAt(bytes, f.At * unit, f.Size * unit), f.Value);
        next = f.At + f.Size;
    }
    // Catches bits written after the last field of the table, which the loop would never look at.
    EXPECT_EQ(writtenBits, next * unit);
}

// Offsets are in bits because PlayerIndex takes a single one, which leaves every later field off
// the byte boundary. The last field starts at 345 and is 8 wide, so the record is 353 bits long,
// and BitSize must agree since other tests calculate with it.
TEST(EmissionSnapshotForm, EveryFieldSitsAtItsBitOffset) {
    EmissionSnapshot e;
    e.PlayerIndex = 1;
    e.EmissionType = EmissionType::Grenade;
    e.ActionStartTick = 400;
    e.Index = 7;
    e.StartPosition = {0.25f, 1.5f, -0.75f};
    e.StartTick = 410;
    e.ExplodeTick = 455;
    e.DeathTick = 510;
    e.PlayerAction = PlayerAction::GrenadeAttack;
    e.Speed = {0.125f, 5.656854f, 4.5f};
    e.AlreadyHit = true;
    std::int32_t bits = 0;
    const Bytes bytes = Write(e, &bits);
    ExpectLayout(bytes, bits, 1,
                 {{"PlayerIndex", 0, 1, 1},
                  {"EmissionType", 1, 8, 0},
                  {"ActionStartTick", 9, 32, 400},
                  {"Index", 41, 8, 7},
                  {"StartPosition.x", 49, 32, Bits(0.25f)},
                  {"StartPosition.y", 81, 32, Bits(1.5f)},
                  {"StartPosition.z", 113, 32, Bits(-0.75f)},
                  {"StartTick", 145, 32, 410},
                  {"ExplodeTick", 177, 32, 455},
                  {"DeathTick", 209, 32, 510},
                  {"PlayerAction", 241, 8, 15},
                  {"Speed.x", 249, 32, Bits(0.125f)},
                  {"Speed.y", 281, 32, Bits(5.656854f)},
                  {"Speed.z", 313, 32, Bits(4.5f)},
                  {"AlreadyHit", 345, 8, 1}});
    EXPECT_EQ(bits, EmissionSnapshot::BitSize);
}

// Offsets are in bytes here, as a fighter without projectiles stays aligned. The vectors get
// components that differ from each other, so that two swapped ones would show. The knock-down
// state gives the longest tail, 16 bytes from offset 52, and moves the projectile count to 68.
TEST(PlayerSnapshotForm, EveryFieldSitsAtItsByteOffset) {
    PlayerSnapshot p = Fighter();
    p.Position = {1.5f, 2.5f, -2.25f};
    p.Rotation = {0.125f, 0.375f, -0.25f, 0.875f};
    p.Triggers = {{113, TriggerType::Dash, PlayerAction::DashLeft},
                  {110, TriggerType::AttackRight, PlayerAction::None}};
    p.InputAxis2D = {-0.375f, 0.75f};
    // Starts again from a default state, so that only the common and knock-down fields set below
    // hold chosen values.
    p.State = StateSnapshot{};
    p.State.Name = PlayerStateName::KnockDown;
    p.State.StartTick = 1234;
    p.State.OriginalStartTick = 1200;
    p.State.Finished = true;
    p.State.PlayerAction = PlayerAction::KnockDown;
    p.State.Direction = {0.6f, 0.0625f, -0.8f};
    p.State.KnockBackFactor = 1.75f;
    std::int32_t bits = 0;
    const Bytes bytes = Write(p, &bits);
    ExpectLayout(bytes, bits, 8,
                 {{"Id", 0, 4, 7},
                  {"Position.x", 4, 4, Bits(1.5f)},
                  {"Position.y", 8, 4, Bits(2.5f)},
                  {"Position.z", 12, 4, Bits(-2.25f)},
                  {"Rotation.x", 16, 4, Bits(0.125f)},
                  {"Rotation.y", 20, 4, Bits(0.375f)},
                  {"Rotation.z", 24, 4, Bits(-0.25f)},
                  {"Rotation.w", 28, 4, Bits(0.875f)},
                  {"Health", 32, 4, Bits(812.5f)},
                  {"LastHitDamage", 36, 4, Bits(31.25f)},
                  {"AlreadyHit", 40, 1, 1},
                  {"State.Name", 41, 1, 2},
                  {"State.StartTick", 42, 4, 1234},
                  {"State.OriginalStartTick", 46, 4, 1200},
                  {"State.Finished", 50, 1, 1},
                  {"State.PlayerAction", 51, 1, 11},
                  {"State.Direction.x", 52, 4, Bits(0.6f)},
                  {"State.Direction.y", 56, 4, Bits(0.0625f)},
                  {"State.Direction.z", 60, 4, Bits(-0.8f)},
                  {"State.KnockBackFactor", 64, 4, Bits(1.75f)},
                  {"projectile count", 68, 1, 0},
                  {"trigger count", 69, 1, 2},
                  {"Triggers[0].Expiration", 70, 4, 113},
                  {"Triggers[0].Type", 74, 1, 2},
                  {"Triggers[0].MoveAction", 75, 1, 3},
                  {"Triggers[1].Expiration", 76, 4, 110},
                  {"Triggers[1].Type", 80, 1, 1},
                  {"Triggers[1].MoveAction", 81, 1, 0},
                  {"hit-volume count", 82, 1, 4},
                  {"ActiveHitboxes[0]", 83, 1, 1},
                  {"ActiveHitboxes[1]", 84, 1, 0},
                  {"ActiveHitboxes[2]", 85, 1, 0},
                  {"ActiveHitboxes[3]", 86, 1, 1},
                  {"FreezeFrameLeft", 87, 4, 9},
                  {"Holding", 91, 1, 1},
                  {"InputAxis2D.x", 92, 4, Bits(-0.375f)},
                  {"InputAxis2D.y", 96, 4, Bits(0.75f)},
                  {"modifier count", 100, 1, 1},
                  {"Modifiers[0].Name", 101, 4, 0},
                  {"Modifiers[0].StartTick", 105, 4, 300},
                  {"Modifiers[0].OriginalStartTick", 109, 4, 290},
                  {"Modifiers[0].Finished", 113, 1, 1}});
}

// The tails the other state names add after the common eleven bytes.
TEST(PlayerSnapshotForm, EveryStateTailFieldSitsAtItsByteOffset) {
    // The offsets in a tail count from the start of the state record, since these cases write a
    // state on its own. Inside a fighter the same field sits 41 bytes further on.
    struct Case {
        PlayerStateName name;
        std::vector<Field> tail;
    };
    const std::vector<Case> cases = {
        {PlayerStateName::HitStun,
         {{"Duration", 11, 4, 17},
          {"PushBackFactor", 15, 4, Bits(0.225f)},
          {"HitTakenPlayerAction", 19, 1, 7}}},
        {PlayerStateName::Walk,
         {{"MoveDirection.x", 11, 4, Bits(0.5f)},
          {"MoveDirection.y", 15, 4, Bits(0.25f)},
          {"MoveDirection.z", 19, 4, Bits(-0.875f)}}},
        {PlayerStateName::Attack,
         {{"RotatePlayerTowardsLock", 11, 1, 1},
          {"RivalPositionOnStart.x", 12, 4, Bits(2.0f)},
          {"RivalPositionOnStart.y", 16, 4, Bits(0.5f)},
          {"RivalPositionOnStart.z", 20, 4, Bits(-3.0f)}}},
        {PlayerStateName::GrabStart, {{"Succeeded", 11, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.name)));
        StateSnapshot s = FullState(c.name);
        // FullState leaves some components of these vectors at zero or equal to each other;
        // distinct ones are needed to notice a swap.
        s.MoveDirection = {0.5f, 0.25f, -0.875f};
        s.RivalPositionOnStart = {2.0f, 0.5f, -3.0f};
        std::int32_t bits = 0;
        const Bytes bytes = Write(s, &bits);
        // The head is the same for each case: 1 + 4 + 4 + 1 + 1 bytes, which is why each tail
        // starts at 11. Appending the tail gives one gapless table, as ExpectLayout demands.
        std::vector<Field> fields = {{"Name", 0, 1, static_cast<std::uint32_t>(c.name)},
                                     {"StartTick", 1, 4, 1234},
                                     {"OriginalStartTick", 5, 4, 1200},
                                     {"Finished", 9, 1, 1},
                                     {"PlayerAction", 10, 1, 9}};
        fields.insert(fields.end(), c.tail.begin(), c.tail.end());
        ExpectLayout(bytes, bits, 8, fields);
    }
}

// The 73 bytes are the smallest form of a fighter with four hit volumes: 41 up to the state, 11
// for Idle, then 21 for the three empty lists' counts, the flags with their count, the freeze
// ticks, the holding flag and the input axis.
TEST(PlayerSnapshotForm, EmptySnapshotIsAFreshIdleFighter) {
    const PlayerSnapshot p = PlayerSnapshot::EmptySnapshot();
    EXPECT_EQ(p.Health, 100.0f);
    EXPECT_EQ(p.Rotation, btQuaternion::getIdentity());
    EXPECT_EQ(p.ActiveHitboxes, std::vector<bool>(4, false));
    EXPECT_EQ(p.State.Name, PlayerStateName::Idle);
    EXPECT_EQ(p.State.PlayerAction, PlayerAction::Idle);
    EXPECT_EQ(Write(p).size(), 73u);
}

// A projectile record starts with one bit, so whatever follows it is off byte alignment.
class ProjectileShift : public testing::TestWithParam<int> {};

// Both fighters carry projectiles, so the shift adds up. With one each, the rest of the first
// fighter and the start of the second lie one bit off, and what follows the second's projectile
// lies two off; with three each it is three and then six.
TEST_P(ProjectileShift, EverythingAfterTheProjectilesSurvives) {
    GameState state;
    state.Tick = 912;
    state.Ended = true;
    state.Player1 = Fighter();
    state.Player2 = Fighter();
    state.Player2.Id = 8;
    // The state from Fighter has tails that Walk does not carry. Without this reset they would be
    // lost on the way and the comparison with the expected state, which clears only bleeding
    // numbers, would fail.
    state.Player1.State = StateSnapshot{};
    state.Player1.State.Name = PlayerStateName::Walk;
    state.Player1.State.MoveDirection = {0.0f, 0.0f, -1.0f};
    state.Player2.State = StateSnapshot{};
    state.Player2.State.Name = PlayerStateName::Attack;
    state.Player2.State.PlayerAction = PlayerAction::RocketAttack;
    state.Player2.State.RotatePlayerTowardsLock = true;
    state.Player2.State.RivalPositionOnStart = {-1.0f, 0.0f, 3.0f};
    for (int i = 0; i < GetParam(); ++i) {
        state.Player1.Emissions.push_back(Projectile(i));
        // Starting one higher gives the two fighters different lists, so mixing them up would not
        // go unnoticed.
        state.Player2.Emissions.push_back(Projectile(i + 1));
    }
    std::int32_t bits = 0;
    const Bytes bytes = Write(state, &bits);
    // Five bytes for the tick and the ended flag, then both fighters, make 226 bytes or 1808 bits.
    // One projectile each brings that to 2514 bits, three each to 3926.
    const std::int32_t aligned = (5 + (87 + 23) + (87 + 24)) * 8;  // a Walk and an Attack state
    EXPECT_EQ(bits, aligned + 2 * GetParam() * EmissionSnapshot::BitSize);

    std::int32_t readBits = 0;
    const GameState back = Read<GameState>(bytes, &readBits);
    // Equal values alone would not show a reader that stops early or runs on into the padding of
    // the last byte.
    EXPECT_EQ(readBits, bits);
    GameState expected = state;
    expected.Player1 = OnTheWire(state.Player1);
    expected.Player2 = OnTheWire(state.Player2);
    EXPECT_EQ(back, expected);
    EXPECT_EQ(back.Player2.Triggers, state.Player2.Triggers);
    EXPECT_EQ(back.Player2.InputAxis2D, state.Player2.InputAxis2D);
    EXPECT_EQ(Write(back), bytes);
}

// One puts a single record in each list; three also makes records follow each other at different
// bit offsets.
INSTANTIATE_TEST_SUITE_P(OneAndThree, ProjectileShift, testing::Values(1, 3));

TEST(PlayerSnapshotForm, ModifierKeepsItsTicksButNotItsBleedingNumbers) {
    const PlayerSnapshot back = Read<PlayerSnapshot>(Write(Fighter()));
    ASSERT_EQ(back.Modifiers.size(), 1u);
    EXPECT_EQ(back.Modifiers[0].Name, PlayerModifierName::Bleeding);
    EXPECT_EQ(back.Modifiers[0].StartTick, 300);
    EXPECT_EQ(back.Modifiers[0].OriginalStartTick, 290);
    EXPECT_TRUE(back.Modifiers[0].Finished);
    EXPECT_EQ(back.Modifiers[0].BleedingSnapshot, BleedingSnapshot{});
}

// The count is one byte, so 255 is the highest it can hold and 256 would wrap to 0. The 256
// triggers take 1536 bytes and the buffer has room for the whole record, so the exception comes
// from the count and not from a lack of space.
TEST(PlayerSnapshotForm, AListTooLongForItsCountIsRefusedNotWrapped) {
    PlayerSnapshot p = Fighter();
    p.Triggers.resize(256);
    Bytes buffer(4096);
    Serialization::Serializer s(buffer);
    EXPECT_THROW(p.Serialize(s), Serialization::SerializationError);
}

// Cuts the data at each length from empty to one byte short. The state has 2153 bits in 270 bytes,
// so the longest cut lacks just the last bit of the final flag and must still throw.
TEST(PlayerSnapshotForm, ShortDataThrowsAtEveryCut) {
    GameState state;
    state.Player1 = Fighter();
    state.Player1.Emissions = {Projectile(0)};
    state.Player2 = Fighter();
    const Bytes bytes = Write(state);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_THROW(Read<GameState>(cut), Serialization::SerializationError) << size;
    }
}

// The dump and the field differences walk the same field list as the binary form: every field of
// a state read back from its bytes is named by its path, in nested records and list entries too,
// and a difference names the one field that changed.
TEST(SnapshotDump, NamesEveryFieldByItsPathAndFindsTheOneThatChanged) {
    GameState state;
    state.Tick = 88;
    state.Player1 = Fighter();
    state.Player1.Emissions = {Projectile(0), Projectile(1)};
    state.Player2 = Fighter();
    state.Player2.State = FullState(PlayerStateName::KnockDown);
    // Dumps the state as read back, so the expected lines describe what the bytes carry.
    const GameState back = Read<GameState>(Write(state));
    const std::string dump = Simulation::HeadlessBattle::Describe(back);
    for (const char* line :
         {"Tick 88\n", "Player1.Position (1.5, 0, -2.25)\n",
          "Player1.Rotation (0, 0.382683426, 0, 0.923879504)\n", "Player1.State.Name Walk\n",
          "Player1.State.MoveDirection (1, 0, 0)\n", "Player1.Emissions 2\n",
          "Player1.Emissions[0].EmissionType Grenade\n", "Player1.Emissions[1].ExplodeTick 455\n",
          "Player1.Triggers[0].Type Dash\n", "Player1.Triggers[1].MoveAction None\n",
          "Player1.ActiveHitboxes 1 0 0 1\n", "Player1.InputAxis2D (-0.25, 0.75)\n",
          "Player1.Modifiers[0].Name Bleeding\n", "Player2.State.KnockBackFactor 1.5\n"}) {
        // The line break at the end of each expected text fixes where the value stops: 455 would
        // not match 4550.
        EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
    }
    GameState changed = back;
    changed.Player1.Emissions[1].DeathTick = 511;
    // The whole output is compared, so a second reported field would fail the test as well as a
    // missing one. Equal states must give an empty string.
    EXPECT_EQ(Simulation::HeadlessBattle::Differences(back, changed),
              "Player1.Emissions[1].DeathTick 510  /  511\n");
    EXPECT_EQ(Simulation::HeadlessBattle::Differences(back, back), "");
}

}  // namespace
