/*
 * Checks how replays are read and written, against protocol buffer bytes laid out by hand and
 * against a recorded battle. Golden is read without the writer taking part, so a mistake shared by
 * both directions can't hide. The round trip fills a replay with recorded frames, writes it, reads
 * it back with content and compares the frames, then builds a Game from each battle record. The
 * last test alters Golden or builds oversized messages and expects a ReplayFileError that names
 * the reason. Bytes and Field assemble the raw messages for these tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "match/replay/ReplayFile.h"
#include "records/ArmData.h"
#include "records/BattleData.h"
#include "records/DefensiveItemData.h"
#include "simulation/content/ContentValidator.h"
#include "simulation/fighter/Player.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/world/Game.h"
#include "tests/support/RecordedBattle.h"
#include "tests/support/ShippedContent.h"

using namespace Velmor;
using Gameplay::Replay;
using Gameplay::ReplayFile;
using Gameplay::ReplayFileError;

namespace {

// Taking ints lets callers write values above 0x7f without a cast, which a list of char would
// reject as narrowing. Zero bytes are kept, because the string grows by push_back and is never
// read as a C string.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// A length-delimited field: its tag byte, the body's length as a varint, the body.
std::string Field(int tag, const std::string& body) {
    // The tag is a single byte, which is enough for field numbers up to 15: 0x32 is field 6 with
    // wire type 2.
    std::string bytes(1, static_cast<char>(tag));
    // Seven bits go into each byte, lowest first, with the high bit set while more follow: a
    // length of 300 becomes ac 02. The loop has no condition in its head so that a length of 0
    // still writes its one byte.
    for (std::size_t n = body.size();; n >>= 7) {
        bytes.push_back(static_cast<char>((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
        if (n <= 0x7f) {
            break;
        }
    }
    return bytes + body;
}

// A small replay as another writer could have made it, byte by byte: every field at its default
// left out, a negative int32 as its ten-byte varint, the hit-volume flags one entry each.
const std::string Golden = Bytes({
    0x0a, 0x3e,                                                        // Replay.BattleData
    0x08, 0x07,                                                        //   Id 7
    0x12, 0x3a,                                                        //   UserData1
    0x08, 0x01,                                                        //     Id 1
    0x12, 0x03, 'A',  'n',  'a',                                       //     name
    0x4a, 0x18,                                                        //     EquippedShieldData
    0x08, 0x0c,                                                        //       Id 12
    0x20, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01,  //       Level -1
    0xa2, 0x1f, 0x08,                                                  //       500: DefensiveItemData
    0x0d, 0x00, 0x00, 0x20, 0x40,                                      //         Defense 2.5
    0xc2, 0x1f, 0x00,                                                  //         504: ShieldData
    0x52, 0x17,                                                        //     EquippedArmData
    0x08, 0x1e,                                                        //       Id 30
    0xaa, 0x1f, 0x12,                                                  //       501: OffensiveItemData
    0x0d, 0x00, 0x00, 0xc0, 0x3f,                                      //         DamageMultiplier 1.5
    0xa2, 0x1f, 0x0a,                                                  //         500: ArmData
    0x08, 0x01,                                                        //           Weapon Axe
    0x12, 0x06, 0x12, 0x04, 'D',  'o',  'w',  'n',                     //           AttackSetsData[0].Name
    0x28, 0x01,                                                        // Replay.MyId 1
    0x32, 0x24,                                                        // Replay.List[0]
    0x0a, 0x18,                                                        //   GameState
    0x08, 0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01,  //     Tick -3
    0x1a, 0x0b,                                                        //     Player1
    0x25, 0x00, 0x00, 0xc8, 0x42,                                      //       Health 100
    0x48, 0x01, 0x48, 0x00, 0x48, 0x01,                                //       ActiveHitboxes 1, 0, 1
    0x10, 0x05,                                                        //   CurrentTick 5
    0x3a, 0x06,                                                        //   LocalInputs[0]
    0x08, 0x06, 0x10, 0x01, 0x18, 0x01,                                //     Tick 6, Present, AttackLeft
});

// Each length in Golden counts everything nested inside it, so adding a byte to an inner field
// means raising every length around it: the arm's 0x17 lies within UserData1's 0x3a, and that
// within BattleData's 0x3e. Field numbers above 15 have two-byte tags; a2 1f is 500 * 8 + 2.
TEST(ReplayFile, ReadsAHandMadeFileWithItsDefaultsLeftOut) {
    // No content is passed, which is why GameDataHolder is expected to be null. Absent records
    // come back as null pointers and absent numbers as zero.
    const Replay replay = ReplayFile::Read(Golden);

    ASSERT_NE(replay.BattleData, nullptr);
    const BattleData& battle = *replay.BattleData;
    EXPECT_EQ(battle.Id, 7);
    EXPECT_EQ(battle.UserData2, nullptr);
    EXPECT_EQ(battle.LengthInSeconds, 0) << "a missing field is zero, not the record's own default";
    EXPECT_EQ(battle.GameDataHolder, nullptr);
    ASSERT_NE(battle.UserData1, nullptr);
    const UserData& user = *battle.UserData1;
    EXPECT_EQ(user.Id, 1);
    EXPECT_EQ(user.RawName(), "Ana");
    EXPECT_EQ(user.RemoteId, 0);
    EXPECT_EQ(user.MechData, nullptr);
    EXPECT_EQ(user.EquippedPilotData, nullptr);
    EXPECT_EQ(user.EquippedCannonData, nullptr);

    ASSERT_NE(user.EquippedShieldData, nullptr);
    // Id and Level come from the slot's outer message and Defense from its part 500. The empty
    // part 504 adds no values but marks the record as a shield.
    const ShieldData& shield = *user.EquippedShieldData;
    EXPECT_EQ(shield.Id, 12);
    EXPECT_EQ(shield.Level, -1);
    EXPECT_EQ(shield.MaxLevel, 0);
    EXPECT_EQ(shield.Name, std::nullopt);
    EXPECT_EQ(shield.Defense, 2.5f);

    ASSERT_NE(user.EquippedArmData, nullptr);
    // The arm's values sit at three depths: Id in the slot's message, DamageMultiplier in part
    // 501, and the weapon and attack sets in part 500 inside that.
    const ArmData& arm = *user.EquippedArmData;
    EXPECT_EQ(arm.Id, 30);
    EXPECT_EQ(arm.DamageMultiplier, 1.5f);
    EXPECT_EQ(arm.Weapon, PlayerWeapon::Axe);
    EXPECT_EQ(arm.AttackData, nullptr);
    ASSERT_EQ(arm.AttackSetsData.size(), 1u);
    EXPECT_EQ(arm.AttackSetsData[0]->Name, "Down");
    EXPECT_TRUE(arm.AttackSetsData[0]->AttacksData.empty());

    EXPECT_EQ(replay.MyId, 1);
    EXPECT_EQ(replay.ConnectSent, 0);
    EXPECT_EQ(replay.ReadyReceived, 0);
    EXPECT_EQ(replay.ReadySent, 0);
    ASSERT_EQ(replay.List.size(), 1u);
    const Gameplay::ReplaySnapshot& frame = replay.List[0];
    EXPECT_EQ(frame.GameState.Tick, -3);
    EXPECT_EQ(frame.GameState.Player1.Health, 100.0f);
    // The middle entry, 48 00, has to count although its value is the default; skipping it would
    // leave two flags instead of three.
    EXPECT_EQ(frame.GameState.Player1.ActiveHitboxes, (std::vector<bool>{true, false, true}));
    // The frame has no Player2 field at all, so the snapshot must equal a default-built one.
    EXPECT_EQ(frame.GameState.Player2, PlayerSnapshot{});
    EXPECT_EQ(frame.CurrentTick, 5);
    ASSERT_EQ(frame.LocalInputs.size(), 1u);
    EXPECT_EQ(frame.LocalInputs[0].Tick, 6);
    EXPECT_TRUE(frame.LocalInputs[0].Present);
    EXPECT_TRUE(frame.LocalInputs[0].AttackLeft);
    EXPECT_FALSE(frame.LocalInputs[0].AttackRight);
    EXPECT_TRUE(frame.NetworkSnapshots.empty());
    // What the file does not keep.
    EXPECT_EQ(frame.ExpectedTickOnStart, 0);
    EXPECT_EQ(frame.ExpectedTickOnEnd, 0);
    EXPECT_EQ(frame.TickDuration, 0.0f);
    EXPECT_EQ(frame.Time, 0);
    EXPECT_TRUE(frame.Log.empty());
}

// What another reader of the file expects: flags one entry each, not packed, and a negative
// int32 as the ten bytes of its 64-bit two's complement (not zig-zag).
TEST(ReplayFile, WritesListsUnpackedAndNegativeNumbersAsTenByteVarints) {
    Replay replay;
    Gameplay::ReplaySnapshot& frame = replay.List.emplace_back();
    frame.GameState.Tick = -1;
    frame.GameState.Player1.ActiveHitboxes = {true, false};
    const std::string bytes = ReplayFile::Write(replay);
    // Tag 0x48 is field 9 as a varint and comes before every flag. A packed list would start with
    // 0x4a and a length instead.
    EXPECT_NE(bytes.find(Bytes({0x48, 0x01, 0x48, 0x00})), std::string::npos);
    // Sixty-four one bits split into nine groups of seven, each ff with its continuation bit, and
    // a last 01. Zig-zag would have written -1 as 08 01.
    EXPECT_NE(bytes.find(Bytes({0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01})),
              std::string::npos);
}

// A recorded battle's frames and its battle record come back as they went, but for what the
// file does not keep.
// The state as the file keeps it: all but the bleeding numbers.
GameState Stored(GameState state) {
    // The parameter is a copy, so the caller's state keeps its numbers. The loop goes through
    // pointers because a list of plain snapshots would clear copies and leave state as it was.
    for (PlayerSnapshot* player : {&state.Player1, &state.Player2}) {
        for (ModifierSnapshot& modifier : player->Modifiers) {
            modifier.BleedingSnapshot = {};
        }
    }
    return state;
}

// Frames are compared with the originals passed through Stored, since the bleeding numbers don't
// survive the file. The battle record is judged by its fields and by the fighters it produces.
TEST(ReplayFile, AReplayReadBackHoldsWhatWasWritten) {
    const Testing::RecordedBattle recorded(Simulation::InputScript::Random(11),
                                           Simulation::InputScript::Random(12), 20);
    Replay replay;
    replay.BattleData = Testing::ShippedBattle(20);
    replay.ConnectSent = 1'700'000'000'123;
    replay.ReadyReceived = 1'700'000'000'456;
    replay.ReadySent = -789;
    replay.MyId = 2;
    bool projectiles = false;
    // One index walks both States and Frames, so the recording needs a frame for each state. The
    // edits after the loop also need at least two frames.
    for (std::size_t i = 0; i < recorded.States.size(); ++i) {
        Gameplay::ReplaySnapshot& frame = replay.List.emplace_back();
        frame.GameState = recorded.States[i];
        frame.CurrentTick = recorded.Frames[i].Time.CurrentTick;
        frame.RunningTime = Gameplay::GameTime::TickTime(frame.CurrentTick) + 0.001f;
        // Cycles through -1, 0 and 1, so a negative, a default and a positive gap are all written.
        frame.TickGap = static_cast<std::int32_t>(i % 3) - 1;
        frame.Reliable = i % 2 == 0;
        frame.InputLag = 4;
        // This field, Time and Log get values other than their defaults, so finding them zero or
        // empty after the read shows that they were not stored.
        frame.ExpectedTickOnStart = 9;
        frame.Time = 1234;
        frame.Log = {"not kept"};
        frame.LocalInputs = {recorded.Frames[i].P1Input};
        // The received time 555 is lost in the file as well. The state is copied before List[0]
        // and List[1] are edited below, so the network snapshots keep the recorded values.
        frame.NetworkSnapshots.push_back({555, recorded.States[i], {recorded.Frames[i].P2Input}});
        projectiles = projectiles || !frame.GameState.Player1.Emissions.empty();
    }
    // Without a projectile the comparisons below could all pass while the stored form of emissions
    // went untested.
    ASSERT_TRUE(projectiles) << "the battle should carry projectiles";
    // A sign the world may tell apart.
    replay.List[0].GameState.Player1.LastHitDamage = -0.0f;
    // A running bleed: its numbers stay behind.
    ModifierSnapshot bleeding;
    // The two start ticks differ, so a reader that mixed them up would be noticed.
    bleeding.StartTick = 40;
    bleeding.OriginalStartTick = 38;
    bleeding.BleedingSnapshot = {2.5f, 90};
    // Replaces whatever modifiers the recording had, so that the size of 1 and index 0 checked
    // later refer to this one.
    replay.List[1].GameState.Player2.Modifiers = {bleeding};

    // The content given here is what the battle record's GameDataHolder must point to, as checked
    // further down.
    const Replay read = ReplayFile::Read(ReplayFile::Write(replay), Testing::ShippedContent());

    EXPECT_EQ(read.ConnectSent, replay.ConnectSent);
    EXPECT_EQ(read.ReadyReceived, replay.ReadyReceived);
    EXPECT_EQ(read.ReadySent, replay.ReadySent);
    EXPECT_EQ(read.MyId, 2);
    // Stops on a mismatch, because the fixed indices and the loop below address both lists.
    ASSERT_EQ(read.List.size(), replay.List.size());
    // -0.0f compares equal to 0.0f, so the state comparison in the loop can't see a lost sign. A
    // writer that left out fields by comparing them with zero would fail only here.
    EXPECT_TRUE(std::signbit(read.List[0].GameState.Player1.LastHitDamage));
    ASSERT_EQ(read.List[1].GameState.Player2.Modifiers.size(), 1u);
    const ModifierSnapshot& stored = read.List[1].GameState.Player2.Modifiers[0];
    EXPECT_EQ(stored.StartTick, 40);
    EXPECT_EQ(stored.OriginalStartTick, 38);
    EXPECT_EQ(stored.BleedingSnapshot, BleedingSnapshot{}) << "a restored fighter works the numbers out";
    for (std::size_t i = 0; i < read.List.size(); ++i) {
        SCOPED_TRACE(i);
        const Gameplay::ReplaySnapshot& want = replay.List[i];
        const Gameplay::ReplaySnapshot& got = read.List[i];
        EXPECT_EQ(got.GameState, Stored(want.GameState));
        // The right side still has its bleeding numbers, so in frame 1 this holds only if AsSent
        // gives the same result with and without them.
        EXPECT_EQ(got.GameState.AsSent(), want.GameState.AsSent());
        EXPECT_EQ(got.CurrentTick, want.CurrentTick);
        EXPECT_EQ(got.RunningTime, want.RunningTime);
        EXPECT_EQ(got.TickGap, want.TickGap);
        EXPECT_EQ(got.Reliable, want.Reliable);
        EXPECT_EQ(got.InputLag, want.InputLag);
        EXPECT_EQ(got.LocalInputs, want.LocalInputs);
        ASSERT_EQ(got.NetworkSnapshots.size(), 1u);
        EXPECT_EQ(got.NetworkSnapshots[0].ReceviedTime, 0);
        EXPECT_EQ(got.NetworkSnapshots[0].Snapshot, Stored(want.NetworkSnapshots[0].Snapshot));
        EXPECT_EQ(got.NetworkSnapshots[0].Inputs, want.NetworkSnapshots[0].Inputs);
        EXPECT_EQ(got.ExpectedTickOnStart, 0);
        EXPECT_EQ(got.Time, 0);
        EXPECT_TRUE(got.Log.empty());
    }

    // With the content the reader was given, the battle record builds the same fighters.
    ASSERT_NE(read.BattleData, nullptr);
    // This battle never went through the file, so it serves as the reference for the one that was
    // read.
    const BattleData& original = *replay.BattleData;
    EXPECT_EQ(read.BattleData->LengthInSeconds, original.LengthInSeconds);
    EXPECT_EQ(read.BattleData->Environment, original.Environment);
    EXPECT_EQ(read.BattleData->UserData2->RawName(), original.UserData2->RawName());
    EXPECT_EQ(read.BattleData->UserData1->EquippedCannonData->RangedAttackChain(),
              original.UserData1->EquippedCannonData->RangedAttackChain());
    const BattleData& played = *read.BattleData;
    EXPECT_EQ(played.GameDataHolder, Testing::ShippedContent());
    EXPECT_NO_THROW(ContentValidator::ValidateBattleReply(*played.GameDataHolder, played, "replay"));
    // One game is built from each battle record and their starting states are compared.
    // TotalHealth and Weapon are read from the fighters themselves, so they are compared
    // separately.
    Game fromFile(played);
    Game fromReply(original);
    EXPECT_EQ(fromFile.State(), fromReply.State());
    EXPECT_EQ(fromFile.Player1->TotalHealth, fromReply.Player1->TotalHealth);
    EXPECT_EQ(fromFile.Player2->Weapon, fromReply.Player2->Weapon);
}

// A damaged or foreign file is refused with the reason, before records are built from it.
TEST(ReplayFile, RefusesADamagedOrForeignFileWithTheReason) {
    std::string noUtf8 = Golden;
    // The byte 0xff occurs in no valid UTF-8 text. It replaces one byte with another, so every
    // length in the message still fits and the name itself is what gets refused.
    noUtf8[noUtf8.find("Ana")] = static_cast<char>(0xff);
    // Turning c2 1f into ba 1f moves the tag from 504 * 8 + 2 to 503 * 8 + 2. The part is empty
    // and no length changes, so the message still parses and only the kind is wrong.
    std::string armAsShield = Golden;
    // The shield slot's part says it is an armor (503), not a shield.
    armAsShield[armAsShield.find(Bytes({0xc2, 0x1f}))] = static_cast<char>(0xba);
    std::string frames;
    // The <= gives one frame more than MaxFrames. Each is empty (32 00), so nothing but their
    // number can be at fault.
    for (std::size_t i = 0; i <= ReplayFile::MaxFrames; ++i) {
        frames += Bytes({0x32, 0x00});
    }
    std::string hitboxes;
    // One flag past the limit again. Field then works out the lengths while wrapping the flags in
    // Player1, GameState and List.
    for (std::size_t i = 0; i <= ReplayFile::MaxListEntries; ++i) {
        hitboxes += Bytes({0x48, 0x01});
    }
    // List[0].GameState.Player1.ActiveHitboxes.
    const std::string flags = Field(0x32, Field(0x0a, Field(0x1a, hitboxes)));
    // Every frame received five states: the budget is spent before a record is built.
    std::string states;
    // Here the bound is <, which gives exactly MaxFrames frames, so their number is within the
    // limit. Each holds five empty entries with tag 0x42, and it is these that exceed the budget
    // for world states.
    for (std::size_t i = 0; i < ReplayFile::MaxFrames; ++i) {
        states += Field(0x32, Bytes({0x42, 0x00, 0x42, 0x00, 0x42, 0x00, 0x42, 0x00, 0x42, 0x00}));
    }
    // Each case pairs damaged bytes with a piece of the expected message. The cut file ends inside
    // its last input, whose length byte still promises six bytes. The tag 0x0e means field 1 with
    // wire type 6, which protocol buffers don't define.
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    } cases[] = {
        {"cut short", Golden.substr(0, Golden.size() - 5), "not a replay message"},
        {"text", "this is a text file, not a replay\n", "not a replay message"},
        {"an unknown wire type", Bytes({0x0e, 0x01}), "not a replay message"},
        {"a name that is not UTF-8", noUtf8, "player name is not UTF-8"},
        {"a part of another kind in a slot", armAsShield, "shield is no part of that kind"},
        {"too many frames", frames, "frames"},
        {"too many hit volume flags", flags, "hit volume flags"},
        {"too many states", states, "world states"},
        {"too large", std::string(ReplayFile::MaxFileBytes + 1, '\0'), "more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // ADD_FAILURE is reached only if Read returns. The handler takes ReplayFileError alone, so
        // an unrelated exception escapes it and fails the test.
        try {
            ReplayFile::Read(c.Bytes);
            ADD_FAILURE() << "read";
        } catch (const ReplayFileError& error) {
            // Looks for the reason anywhere in the message, so the wording around it may change.
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
        }
    }
}

}  // namespace
