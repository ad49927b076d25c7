/*
 * Checks the way from content files to a filled GameDataHolder, and the rules laid over the
 * result. ContentReader turns JSON text into records or throws a ContentError, FileData reads a
 * whole folder, and ContentValidator inspects a holder and lists its faults. Cases with broken
 * content work on a copy of the shipped holder or on a small folder under the temp directory, so
 * the shipped set stays as it was. Faults are recognised by message text, usually the file name
 * plus a phrase, so a change of wording in the reader or validator has to be matched here.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Log.h"
#include "simulation/content/ContentError.h"
#include "simulation/content/ContentValidator.h"
#include "simulation/contentfiles/BattleFile.h"
#include "simulation/contentfiles/ContentReader.h"
#include "simulation/contentfiles/FileData.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ShippedContent.h"

namespace Velmor {
namespace {

using Testing::ShippedRoot;

// Hands out a const reference to the common content. A test that wants to alter something has to
// copy it into its own GameDataHolder first.
const GameDataHolder& Shipped() {
    return *Testing::ShippedContent();
}

// Gives the text of the ContentError thrown by `read`, or an empty string if it returned normally.
// Callers then search that text, and a search in an empty string finds nothing, so a missing error
// fails the test. An exception of another type passes through and fails the test by itself.
std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

// Both parts have to occur in one and the same problem. Two problems, one with the right file and
// one with the right phrase, do not count as a match.
bool AnyProblemHas(const std::vector<std::string>& problems, const std::string& file,
                   const std::string& what) {
    for (const std::string& p : problems) {
        if (p.find(file) != std::string::npos && p.find(what) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(ContentFilesTest, ShippedSetLoadsAndIsFitForBattle) {
    const GameDataHolder& holder = Shipped();
    // Comparing with an empty list instead of asking for empty() makes a failure print the
    // problems found.
    EXPECT_EQ(ContentValidator::Check(holder), std::vector<std::string>{});
    EXPECT_EQ(holder.WeaponPlayerActionData.size(), 3u);
    EXPECT_EQ(holder.Bobots.size(), 4u);
    EXPECT_EQ(ContentValidator::CheckBattleReply(holder, *BattleFile::Read(ShippedRoot()), "Battle.json"),
              std::vector<std::string>{});
    // The same through the validated entry point and the resources root.
    const Testing::ScopedEnvironment resources("RESOURCES_PATH", ShippedRoot().c_str());
    EXPECT_NO_THROW(FileData::LoadData());
    // The result is compared on the next line without any waiting, so the response must be in
    // place when this call returns.
    FileData::LoadBattleResponseAsync();
    // BattleResponse keeps the text of the file exactly as read, not a parsed form.
    EXPECT_EQ(FileData::BattleResponse, FileData::ReadText(ShippedRoot() + "Battle.json"));
    ASSERT_TRUE(FileData::GetActionDataAsync("Axe/Attack1").has_value());
    // A name without a file gives an empty optional, not an exception. There is also no fallback
    // here: a weapon-independent Grab timeline exists, yet asking for it under Axe finds nothing.
    EXPECT_FALSE(FileData::GetActionDataAsync("Axe/Grab").has_value());
}

// Every case spoils one detail of otherwise valid content, so a reported fault can be traced to
// that detail. Check has to list the problem under the right file, and Validate has to throw for
// the same holder.
TEST(ContentFilesTest, ValidatorNamesTheFaultOfBrokenContent) {
    struct Case {
        const char* name;
        std::function<void(GameDataHolder&)> breakIt;
        const char* file;
        const char* fault;
    };
    // The explicit reference return type is needed. A plain lambda would return a copy of the
    // ActionData, and the edit would not reach the holder.
    auto independent = [](GameDataHolder& h, PlayerAction a) -> ActionData& { return h.GetActionData(a); };
    auto axe = [](GameDataHolder& h, PlayerAction a) -> ActionData& {
        return h.GetActionData(PlayerWeapon::Axe, a);
    };
    // The numbers sit just past a limit where there is one. Idle with Length 61 has ticks 0 to 60,
    // and the shipped clips leave tick 60, the last one, uncovered. The lambdas capture
    // `independent` and `axe` by reference, so those two must be declared before this table and
    // live as long as it.
    const Case cases[] = {
        {"missing action",
         [](GameDataHolder& h) {
             std::erase_if(h.PlayerActionData,
                           [](auto& e) { return e.PlayerAction == PlayerAction::WakeUp; });
         },
         "Actions/WakeUp.json", "missing"},
        {"animator gap", [&](GameDataHolder& h) { independent(h, PlayerAction::Idle).Length = 61; },
         "Actions/Idle.json", "no clip at tick 60"},
        {"short grab start",
         [&](GameDataHolder& h) {
             ActionData& a = independent(h, PlayerAction::GrabStart);
             a.Length = 6;
         },
         "Actions/GrabStart.json", "decision window"},
        {"rocket too often",
         [&](GameDataHolder& h) {
             // 19 is one tick less than the 20 that MinimumRocketAttackLength gives for a single
             // rocket.
             ActionData& a = independent(h, PlayerAction::RocketAttack);
             a.Length = 19;
         },
         "Actions/RocketAttack.json", "rocket"},
        {"missing collider", [](GameDataHolder& h) { h.Colliders.SphereColliders[0].Name = "Player"; },
         "Colliders.json", "\"PlayerCollider\""},
        {"attack without timeline",
         [&](GameDataHolder& h) { axe(h, PlayerAction::Attack2).AttackData.Name = "EndAttack2"; },
         "Actions/Axe/Attack2.json", "EndAttack2"},
        {"negative length", [&](GameDataHolder& h) { axe(h, PlayerAction::Attack1).Length = -4; },
         "Actions/Axe/Attack1.json", "negative Length"},
        {"clip In after Out",
         [&](GameDataHolder& h) { independent(h, PlayerAction::Lose).AnimatorTrack.Clips[0].In = 95; },
         "Actions/Lose.json", "In 95 after Out"},
        {"emission type none",
         [&](GameDataHolder& h) {
             // None is a legal enumeration value, so it can be stored in a clip, but it launches
             // no projectile. The message shows it by its number, 2.
             independent(h, PlayerAction::GrenadeAttack).EmissionTrack.Clips[0].EmissionType =
                 EmissionType::None;
         },
         "Actions/GrenadeAttack.json", "emission type number 2"},
        {"zero scale hit volume",
         [&](GameDataHolder& h) {
             independent(h, PlayerAction::Grab).Hitbox1Track.Clips[0].Transform.Scale = btVector3(0, 0, 0);
         },
         "Actions/Grab.json", "scale"},
        {"empty profile", [](GameDataHolder& h) { h.Bobots[2].Bobot.clear(); }, "Bobots/rudel.json",
         "no records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps one case's damage from showing up in the next.
        GameDataHolder holder = Shipped();
        c.breakIt(holder);
        const auto problems = ContentValidator::Check(holder);
        EXPECT_TRUE(AnyProblemHas(problems, c.file, c.fault)) << ::testing::PrintToString(problems);
        // Validate reports by throwing, where Check returns a list. The error text must still lead
        // to the file.
        const std::string error = ErrorOf([&] { ContentValidator::Validate(holder); });
        EXPECT_NE(error.find(c.file), std::string::npos);
    }
}

// Passes one good attack name, one unknown name and an arm attack that is a real action but not
// the required one.
TEST(ContentFilesTest, ArmAttackMustBeNamedGrab) {
    const auto problems = ContentValidator::CheckFighterAttacks(
        Shipped(), PlayerWeapon::Chain, "Attack1", {"Attack1", "Bogus"}, "RocketAttack", "Battle.json");
    EXPECT_TRUE(AnyProblemHas(problems, "Battle.json", "not \"Grab\""));
    EXPECT_TRUE(AnyProblemHas(problems, "Battle.json", "\"Bogus\" is no action"));
    // The exact count shows that the valid name "Attack1" raised no problem of its own.
    EXPECT_EQ(problems.size(), 2u);
}

// Each text has one fault, and the message has to give the path inside the document, such as
// EventTrack.Clips[0].PlayerEventName, as well as the file.
TEST(ContentFilesTest, ReaderRejectsBadInputNamingTheFile) {
    struct Case {
        const char* text;
        const char* fault;
    };
    // Some values are valid JSON and fail only when converted: 4294967296 is 2 to the power of 32
    // and does not fit a 32-bit integer, and 1e300 fits a double but not a float. A Transform that
    // is present must have both Scale and Rotation, and a Rotation without components counts as
    // zero and is refused.
    const Case cases[] = {
        {"{\"Length\": ", "malformed JSON"},
        {"[1, 2]", "expected an object"},
        {"{\"Length\": \"ten\"}", "Length: expected an integer"},
        {"{\"Length\": 2.5}", "Length: expected an integer"},
        {"{\"Length\": 4294967296}", "Length: integer out of range"},
        {"{\"AnimatorTrack\": {\"Clips\": {}}}", "AnimatorTrack.Clips: expected an array"},
        {"{\"EventTrack\": {\"Clips\": [{\"In\": 0, \"Out\": 1, \"PlayerEventName\": 23}]}}",
         "EventTrack.Clips[0].PlayerEventName: enumeration number 23 is out of range"},
        {"{\"EmissionTrack\": {\"Clips\": [{\"EmissionType\": -1}]}}", "out of range"},
        {"{\"AttackData\": {\"Direction\": 3}}", "AttackData.Direction"},
        {"{\"HurtboxTrack\": {\"Clips\": [{\"In\": 0, \"Out\": 1, \"Transform\": {\"Rotation\": "
         "{\"W\": 1}}}]}}",
         "HurtboxTrack.Clips[0].Transform: Scale is missing"},
        {"{\"HurtboxTrack\": {\"Clips\": [{\"Transform\": {\"Scale\": {\"X\": 1}}}]}}",
         "Rotation is missing"},
        {"{\"PlayerTrack\": {\"Clips\": [{\"Transform\": {\"Scale\": {}, \"Rotation\": {}}}]}}",
         "zero rotation"},
        {"{\"AttackData\": {\"Damage\": 1e300}}", "number out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error =
            ErrorOf([&] { ContentReader::ReadActionData(c.text, "Actions/Idle.json"); });
        // rfind with position 0 matches only at the very start, so the message must begin with the
        // file name.
        EXPECT_EQ(error.rfind("Actions/Idle.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    // 200 nested arrays are well-formed JSON, so the text is not malformed. A collider file must
    // be an object, yet the expected message is about depth, which means the depth limit is
    // applied before the type of the root is looked at.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    EXPECT_NE(
        ErrorOf([&] { ContentReader::ReadColliderListData(deep, "Colliders.json"); }).find("nested deeper"),
        std::string::npos);
}

// Each track of the content file is read under its name and checked: a clip that ends before it
// starts is named by the track it sits in.
TEST(ContentFilesTest, EveryTrackIsReadAndCheckedUnderItsFileName) {
    for (const char* track :
         {"AnimatorTrack", "PlayerTrack", "LeftHitboxActiveTrack", "RightHitboxActiveTrack",
          "Hitbox1ActiveTrack", "Hitbox2ActiveTrack", "InterruptibleTrack", "HurtboxTrack", "LeftHandTrack",
          "RightHandTrack", "Hitbox1Track", "Hitbox2Track", "EventTrack", "EmissionTrack"}) {
        SCOPED_TRACE(track);
        // For HurtboxTrack this gives {"Length": 10, "HurtboxTrack": {"Clips": [{"In": 5, "Out":
        // 3}]}}. The reader accepts it, since a clip may leave out its Transform altogether and
        // the order of In and Out is the validator's concern.
        const std::string text =
            std::string(R"({"Length": 10, ")") + track + R"(": {"Clips": [{"In": 5, "Out": 3}]}})";
        GameDataHolder holder = Shipped();
        // The assignment goes through the returned reference and replaces the whole Idle timeline
        // in the copy.
        holder.GetActionData(PlayerAction::Idle) = ContentReader::ReadActionData(text, "Actions/Idle.json");
        EXPECT_TRUE(AnyProblemHas(ContentValidator::Check(holder), "Actions/Idle.json",
                                  std::string(track) + ".Clips[0] has In 5 after Out 3"));
    }
}

TEST(ContentFilesTest, AbsentKeysKeepDefaults) {
    // The key "Unknown" is skipped without an error, so files may carry fields that the reader
    // does not use.
    const ActionData action = ContentReader::ReadActionData(R"({"Length": 5, "Unknown": [1]})", "a.json");
    EXPECT_EQ(action.Length, 5);
    EXPECT_TRUE(action.AnimatorTrack.Clips.empty());
    EXPECT_TRUE(action.EffectGroups.empty());
    EXPECT_EQ(action.AttackData.BlockStun, 16);
    EXPECT_EQ(action.AttackData.HitStun, 18);
    EXPECT_FLOAT_EQ(action.AttackData.PushBack, 0.2f);

    // Enumerations are stored as numbers: Decision 7 is read as Walk, MoveAction 2 as DashForward
    // and ClosestProjectileType 1 as Rocket. Reordering those enumerations would change the
    // meaning of existing files.
    const auto bobot = ContentReader::ReadBobot(
        R"([{"Decision": 7, "Action": {"StartTick": 10, "Inputs": [{"Tick": 11, "Present": true,
             "MoveAction": 2, "Axis2D": {"X": 0.5}}]}, "StateRecord": {"Health": 80,
             "ClosestProjectileType": 1, "RelativePosition": {"Z": 2}}}])",
        "b.json");
    ASSERT_EQ(bobot.size(), 1u);
    EXPECT_EQ(bobot[0].Decision, PlayerStateName::Walk);
    ASSERT_EQ(bobot[0].Action.Inputs.size(), 1u);
    EXPECT_EQ(bobot[0].Action.Inputs[0].MoveAction, PlayerAction::DashForward);
    EXPECT_EQ(bobot[0].Action.Inputs[0].Axis2D.x, 0.5f);
    EXPECT_EQ(bobot[0].StateRecord.ClosestProjectileType, EmissionType::Rocket);
    EXPECT_EQ(bobot[0].StateRecord.RelativePosition.z(), 2.0f);
    // The key is absent from the text, so the field keeps its default of -1 and not 0, which would
    // be a real tick.
    EXPECT_EQ(bobot[0].StateRecord.ClosestProjectileStartTick, -1);
    EXPECT_NE(ErrorOf([] {
                  ContentReader::ReadBobot(R"([{"StateRecord": {"MyState": 19}}])", "b.json");
              }).find("b.json"),
              std::string::npos);
}

// Builds the smallest folder that ReadData accepts: a collider file with an empty sphere list and
// four empty profiles. It has no Actions folder, so a test adds just the timelines it needs.
class TempContent : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        root = std::filesystem::temp_directory_path() /
               ("velmor_content_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run or an earlier SetUp call left behind; files of a former case
        // would otherwise be read again.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Bobots");
        Write("Colliders.json", R"({"SphereColliders": []})");
        for (const char* name : {"tavine", "merko", "rudel", "ivra"}) {
            Write(std::string("Bobots/") + name + ".json", "[]");
        }
    }
    void TearDown() override {
        std::filesystem::remove_all(root);
        // A test's log sink may hold a reference to a local variable of the test body, which is
        // gone by now, so the sink must not stay installed.
        Log::Reset();
    }
    void Write(const std::string& relative, const std::string& text) {
        // Lets a test write "Actions/Axe/Idle.json" without creating the folders first.
        std::filesystem::create_directories((root / relative).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the next read.
        std::ofstream(root / relative) << text;
    }
    // The trailing slash is part of the root, as in the resources root that Path returns by
    // default.
    std::string Root() const { return root.string() + "/"; }
    std::filesystem::path root;
};

TEST_F(TempContent, FolderWithoutTimelinesStillHasThreeWeapons) {
    std::vector<std::string> lines;
    Log::SetSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    const GameDataHolder holder = FileData::ReadData(Root());
    EXPECT_TRUE(holder.PlayerActionData.empty());
    ASSERT_EQ(holder.WeaponPlayerActionData.size(), 3u);
    EXPECT_EQ(holder.WeaponPlayerActionData[2].PlayerWeapon, PlayerWeapon::Chain);
    // Stops the test before lines[0] to lines[2] and back() are read from a list that is too
    // short.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Going to add 0 player actions");
    EXPECT_EQ(lines[1], "Going to add 3 weapons");
    EXPECT_EQ(lines[2], "Going to add 0 player acitons in Fist");
    EXPECT_EQ(lines.back(), "Going to add bobot ivra");
}

// Idle exists in both places with different lengths. Axe gets its own file, and Chain, which has
// none, falls back to the common one.
TEST_F(TempContent, WeaponFilesLoadUnderTheirWeapon) {
    Write("Actions/Idle.json", R"({"Length": 1})");
    Write("Actions/Axe/Idle.json", R"({"Length": 2})");
    GameDataHolder holder = FileData::ReadData(Root());
    EXPECT_EQ(holder.GetActionData(PlayerWeapon::Axe, PlayerAction::Idle).Length, 2);
    EXPECT_EQ(holder.GetActionData(PlayerWeapon::Chain, PlayerAction::Idle).Length, 1);
}

TEST_F(TempContent, MissingOrBrokenFilesFailNamingTheFile) {
    struct Case {
        const char* file;
        const char* text;  // nullptr: remove the file
        const char* fault;
    };
    const Case cases[] = {
        {"Colliders.json", nullptr, "cannot be opened"},
        {"Bobots/merko.json", nullptr, "cannot be opened"},
        {"Bobots/rudel.json", "{}", "expected an array"},
        {"Colliders.json", R"({"BoxColliders": [{"Name": 3}]})", "BoxColliders[0].Name: expected a string"},
        {"Actions/Axe/Attack2.json", "{\"Length\": 1,", "malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Rebuilds the valid folder, since the previous case removed or overwrote a file in it.
        SetUp();
        if (c.text == nullptr) {
            std::filesystem::remove(root / c.file);
        } else {
            Write(c.file, c.text);
        }
        const std::string error = ErrorOf([&] { FileData::ReadData(Root()); });
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

// The root and the extension are cut, while the "Actions" folder stays part of the name.
TEST(ContentFilesTest, ResourcePathStripsRootAndExtension) {
    EXPECT_EQ(FileData::ResourcePath("Assets/Multiplayer/Resources/Actions/Idle.json"), "Actions/Idle");
}

// The need grows by 20 ticks per rocket. This agrees with the projectile tests, where a rocket
// keeps its pool place for 200 ticks and the pool starts with 10: 200 / 10 = 20.
TEST(ContentFilesTest, RocketLengthNeededForThePool) {
    EXPECT_EQ(ContentValidator::MinimumRocketAttackLength(1), 20);
    EXPECT_EQ(ContentValidator::MinimumRocketAttackLength(2), 40);
    EXPECT_EQ(ContentValidator::MinimumRocketAttackLength(0), 0);
}

}  // namespace
}  // namespace Velmor
