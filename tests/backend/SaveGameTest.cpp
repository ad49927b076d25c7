/*
 * Exercises saving and loading of the game on real files: defaults, a full round trip, the byte
 * layout, damaged files, failed saves, the cloud hand-off and the installation id that names the
 * files. The usual path is to change the current game, save it, restart to begin a new run, and
 * read the current game again. A save writes the same bytes to a main and a backup file. Several
 * tests mark a save with a CurrentTip number, so the number found after a restart tells which file
 * was used, or that neither was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

#include "backend/SaveGame.h"
#include "core/ExtendString.h"
#include "core/serialization/KeyBasedSerializer.h"
#include "core/serialization/Serializer.h"
#include "engine/PlayerPrefs.h"
#include "tests/backend/BackendFixture.h"

namespace Velmor::Testing {
namespace {

using Achievements::AchievementType;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class SaveGameTest : public BackendFixture {
protected:
    std::filesystem::path MainFile() { return SaveManager::SaveGamePath(); }
    std::filesystem::path BackupFile() { return SaveManager::SaveGamePathBackup(); }

    // Saves a game whose CurrentTip marks which file a later load read.
    void SaveMarked(std::int32_t tip) {
        // Saves without the cloud hand-off, so marking a file leaves the recorded cloud saves as
        // they were.
        SaveManager::Current().CurrentTip = tip;
        SaveManager::Save(false);
    }

    std::int32_t LoadedTip() {
        // Without the restart, Current would give back the game still in memory and say nothing
        // about the files.
        Restart();
        return SaveManager::Current().CurrentTip;
    }

    int saveErrors = 0;
    void CountSaveErrors() {
        // The handler captures the test object, and adding it twice would count each error twice;
        // call this once per test.
        SaveManager::OnSaveError().Add([this] { ++saveErrors; });
    }
};

// Reads four bytes as a little-endian integer, lowest byte first: 0x40, 0x06, 0, 0 gives 0x0640,
// which is 1600. The caller must make sure that at + 3 is inside the vector.
std::int32_t ReadInt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The top byte is made unsigned before its shift because key hashes may have the highest bit
    // set, which does not fit a signed int shifted by 24.
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// A save file image of a block built by the caller.
std::vector<std::uint8_t> FileWith(const std::function<void(Serialization::KeyBasedSerializer&)>& fields) {
    // The image has the full buffer size with zeros behind the block, like a file written by Save.
    std::vector<std::uint8_t> bytes(SaveManager::SaveBufferSize, 0);
    Serialization::Serializer writer(bytes);
    Serialization::KeyBasedSerializer tagged(writer);
    // Two header integers fill bytes 0 to 7, so the block opened by Start begins at byte 8.
    // Entries have to be added between Start and Finish.
    writer.AddInt(1);
    writer.AddInt(0);
    tagged.Start();
    fields(tagged);
    tagged.Finish();
    return bytes;
}

TEST_F(SaveGameTest, FirstRunStartsFromTheDefaultsAndTheFirstSaveWritesNewBags) {
    SaveGame& game = SaveManager::Current();
    EXPECT_TRUE(game.Sound);
    EXPECT_TRUE(game.Music);
    EXPECT_TRUE(game.ControlWithGestures);
    EXPECT_FALSE(game.IntroWatched);
    EXPECT_EQ(game.ShopChest1Index, 1);
    EXPECT_EQ(game.ShopChest2Index, 1);
    EXPECT_EQ(game.ShopChest1LastOpen, DateTime());
    EXPECT_EQ(game.MyData, nullptr);
    EXPECT_EQ(game.FairRandomData, nullptr);
    // The list holds all twelve types in the order of the enum, so index and type number agree.
    ASSERT_EQ(game.Achievements.size(), 12u);
    for (std::int32_t type = 0; type < 12; ++type) {
        EXPECT_EQ(game.Achievements[type].Type, static_cast<AchievementType>(type));
        EXPECT_FALSE(game.Achievements[type].Achieved || game.Achievements[type].Shown);
    }
    // Reading the current game must not create a file; only saving does.
    EXPECT_FALSE(std::filesystem::exists(MainFile()));

    SaveManager::Save(false);
    // The same object had no FairRandomData a moment ago: Save fills it in on the live game, not
    // just in the file.
    ASSERT_NE(game.FairRandomData, nullptr);
    // Starts as true so that a reader that forgets to set the flag fails the test.
    bool error = true;
    const auto stored = SaveGame::FromFile(MainFile(), error);
    ASSERT_FALSE(error);
    ASSERT_NE(stored->FairRandomData, nullptr);
    EXPECT_EQ(stored->FairRandomData->UserRank, 0);
    EXPECT_EQ(stored->FairRandomData->FairRandomArray.at(ChestKind::Silver).at(ItemRarity::Rare),
              std::vector<bool>{false});
    // Bags exist only for some kinds of chest: Silver has one for Rare items, Wood has no entry at
    // all.
    EXPECT_FALSE(stored->FairRandomData->FairRandomArray.contains(ChestKind::Wood));
}

TEST_F(SaveGameTest, EveryFieldSurvivesASaveAndANewRun) {
    // Values differ from the defaults, and neighbouring fields of the same type get different
    // numbers, so a field that is skipped or swapped with another is noticed.
    SaveGame& game = SaveManager::Current();
    game.PlayTime = 12.75f;
    game.Sound = false;
    game.Music = false;
    game.ControlWithGestures = false;
    game.IntroWatched = true;
    game.RateUsDisabled = true;
    // The times differ by single ticks. At this size a double can only step by 128 ticks, so a
    // conversion through floating point on the way would show.
    game.NextRateUsTime = DateTime(638'000'000'000'000'001);
    game.FirebaseToken = "push-token";
    game.NotificationsEnabled = true;
    game.BattleCountSinceLastAd = 3;
    game.CurrentBattleState = BattleState::SecondBattle;
    game.CurrentMenuState1 = MenuState1::ShowPumped;
    game.CurrentMenuState2 = MenuState2::ShowSeeYou2;
    // Only one bag is filled by hand here; the checks after the restart show what happens to the
    // rest.
    game.FairRandomData = std::make_unique<FairRandomData>();
    game.FairRandomData->UserRank = 4;
    game.FairRandomData->FairRandomArray[ChestKind::Gold][ItemRarity::Epic] = {true, false, true};
    game.FairRandomData->FairRandomArrayIndex[ChestKind::Gold][ItemRarity::Epic] = 2;
    game.UnlockedStoryBits = 5;
    game.LastStoryBitsDay = DateTime(638'000'000'000'000'002);
    game.DonationsLastDay = DateTime(638'000'000'000'000'003);
    game.DonationsDoneToday = 6;
    game.TotalDonationsDone = 90;
    game.CurrentTip = 7;
    game.CurrentGestureTip = 8;
    game.HasBoughtInShop = true;
    game.ShopChest1Index = 9;
    game.ShopChest2Index = 10;
    game.ShopChest1LastOpen = DateTime(638'000'000'000'000'004);
    game.ShopChest2LastOpen = DateTime(638'000'000'000'000'005);
    // A bare MyData makes Save throw, so the account has to come from StorableAccount.
    game.MyData = StorableAccount();
    game.MyData->Token = "account-token";
    game.MyData->Gems = 11;
    game.RemoteUserToken = "remote-token";
    // Achieved and Shown are set on different achievements, so mixing up the two flags would be
    // seen in the four checks at the end.
    game.FindAchievement(AchievementType::Donate90)->Achieved = true;
    game.FindAchievement(AchievementType::LevelUp)->Shown = true;
    SaveManager::Save(false);

    Restart();
    // Fetched again because the reference taken above belongs to the run before the restart.
    const SaveGame& loaded = SaveManager::Current();
    EXPECT_EQ(loaded.PlayTime, 12.75f);
    EXPECT_FALSE(loaded.Sound);
    EXPECT_FALSE(loaded.Music);
    EXPECT_FALSE(loaded.ControlWithGestures);
    EXPECT_TRUE(loaded.IntroWatched);
    EXPECT_TRUE(loaded.RateUsDisabled);
    EXPECT_EQ(loaded.NextRateUsTime.Ticks, 638'000'000'000'000'001);
    EXPECT_EQ(loaded.FirebaseToken, "push-token");
    EXPECT_TRUE(loaded.NotificationsEnabled);
    EXPECT_EQ(loaded.BattleCountSinceLastAd, 3);
    EXPECT_EQ(loaded.CurrentBattleState, BattleState::SecondBattle);
    EXPECT_EQ(loaded.CurrentMenuState1, MenuState1::ShowPumped);
    EXPECT_EQ(loaded.CurrentMenuState2, MenuState2::ShowSeeYou2);
    ASSERT_NE(loaded.FairRandomData, nullptr);
    EXPECT_EQ(loaded.FairRandomData->UserRank, 4);
    EXPECT_EQ(loaded.FairRandomData->FairRandomArray.at(ChestKind::Gold).at(ItemRarity::Epic),
              (std::vector<bool>{true, false, true}));
    EXPECT_EQ(loaded.FairRandomData->FairRandomArrayIndex.at(ChestKind::Gold).at(ItemRarity::Epic), 2);
    // This bag was not set above. Gaps in a partly filled set are filled with a new bag, while the
    // Epic bag and its index stay as given.
    EXPECT_EQ(loaded.FairRandomData->FairRandomArray.at(ChestKind::Gold).at(ItemRarity::Rare),
              std::vector<bool>{false});
    EXPECT_EQ(loaded.UnlockedStoryBits, 5);
    EXPECT_EQ(loaded.LastStoryBitsDay.Ticks, 638'000'000'000'000'002);
    EXPECT_EQ(loaded.DonationsLastDay.Ticks, 638'000'000'000'000'003);
    EXPECT_EQ(loaded.DonationsDoneToday, 6);
    EXPECT_EQ(loaded.TotalDonationsDone, 90);
    EXPECT_EQ(loaded.CurrentTip, 7);
    EXPECT_EQ(loaded.CurrentGestureTip, 8);
    EXPECT_TRUE(loaded.HasBoughtInShop);
    EXPECT_EQ(loaded.ShopChest1Index, 9);
    EXPECT_EQ(loaded.ShopChest2Index, 10);
    EXPECT_EQ(loaded.ShopChest1LastOpen.Ticks, 638'000'000'000'000'004);
    EXPECT_EQ(loaded.ShopChest2LastOpen.Ticks, 638'000'000'000'000'005);
    ASSERT_NE(loaded.MyData, nullptr);
    EXPECT_EQ(loaded.MyData->Token, "account-token");
    EXPECT_EQ(loaded.MyData->Gems, 11);
    // Set before the save, yet absent afterwards: this token is not stored.
    EXPECT_EQ(loaded.RemoteUserToken, std::nullopt);
    EXPECT_TRUE(loaded.HasAchieved(AchievementType::Donate90));
    EXPECT_FALSE(loaded.AchievementShown(AchievementType::Donate90));
    EXPECT_TRUE(loaded.AchievementShown(AchievementType::LevelUp));
    EXPECT_FALSE(loaded.HasAchieved(AchievementType::LevelUp));
}

// The file's layout, read without the reader under test: header integers, then the block's entries
// in order with their keys and sizes, then nothing but zeros.
TEST_F(SaveGameTest, FileHoldsTheHeaderAndOneBlockOfTheKnownEntriesInTheWholeBuffer) {
    SaveGame& game = SaveManager::Current();
    game.PlayTime = 3.9f;
    // The first save is made at least 2000 bytes longer than the second. If the second wrote only
    // its own block, the old tail would remain in the file, which the check for zeros at the end
    // would find.
    game.FirebaseToken = std::string(2000, 't');
    SaveManager::Save(false);
    game.FirebaseToken.reset();
    SaveManager::Save(false);

    const auto bytes = ReadBytes(MainFile());
    ASSERT_EQ(bytes.size(), 409'600u);
    EXPECT_EQ(ReadBytes(BackupFile()), bytes);
    EXPECT_EQ(ReadInt(bytes, 0), 1);
    EXPECT_EQ(ReadInt(bytes, 4), 3);

    struct Entry {
        std::string name;
        std::int32_t bits;  // the entry's length field: itself and the payload; 0: not checked
    };
    // The sizes are in bits and include the 32-bit length field itself: a bool is 32 + 8 = 40, an
    // integer or float 32 + 32 = 64, a time 32 + 64 = 96. The token was reset, so its 64 leaves 32
    // bits of payload. FairRandomData gets 0 because its size is not checked. Order matters, since
    // the walk below follows this list.
    std::vector<Entry> expected{{"PlayTime", 64},
                                {"Sound", 40},
                                {"Music", 40},
                                {"ControlWithGestures", 40},
                                {"IntroWatched", 40},
                                {"RateUsDisabled", 40},
                                {"NextRateUsTime", 96},
                                {"FirebaseToken", 64},
                                {"NotificationsEnabled", 40},
                                {"BattleCountSinceLastAd", 64},
                                {"CurrentBattleState", 64},
                                {"CurrentMenuState1", 64},
                                {"CurrentMenuState2", 64},
                                {"UnlockedStoryBits", 64},
                                {"LastStoryBitsDay", 96},
                                {"DonationsLastDay", 96},
                                {"DonationsDoneToday", 64},
                                {"TotalDonationsDone", 64},
                                {"CurrentTip", 64},
                                {"CurrentGestureTip", 64},
                                {"HasBoughtInShop", 40},
                                {"ShopChest1Index", 64},
                                {"ShopChest2Index", 64},
                                {"ShopChest1LastOpen", 96},
                                {"ShopChest2LastOpen", 96},
                                {"FairRandomData", 0}};
    // Each type adds two entries, the achieved flag and then the shown flag. Twelve types give 24,
    // which with the 26 above makes 50.
    for (const std::string type :
         {"FirstUpgrade", "FinishTraining", "RankingUp", "LevelUp", "JoinClan", "FirstDonate", "UnlockEpic",
          "UnlockLegend", "Donate90", "Donate360", "Donate1200", "Donate4800"}) {
        expected.push_back({"Achievement" + type, 40});
        expected.push_back({"Achievement" + type + "Shown", 40});
    }

    const std::size_t blockStart = 8;
    // The block's length is also in bits and counts its own four bytes, so the end is measured
    // from blockStart and the first entry starts four bytes later, at byte 12.
    const std::int32_t blockBits = ReadInt(bytes, blockStart);
    ASSERT_EQ(blockBits % 8, 0);
    const std::size_t blockEnd = blockStart + static_cast<std::size_t>(blockBits / 8);
    std::size_t at = blockStart + 4;
    for (const Entry& entry : expected) {
        // Keeps both reads below inside the block: four bytes of key and four of length have to
        // fit before its end.
        ASSERT_LT(at + 8, blockEnd) << entry.name;
        // The file stores a hash of the entry's name, not the name. Renaming an entry therefore
        // changes its key, and older files would no longer match it.
        EXPECT_EQ(ReadInt(bytes, at), ExtendString::GetHashCodeNet46(entry.name)) << entry.name;
        const std::int32_t bits = ReadInt(bytes, at + 4);
        if (entry.bits != 0) {
            EXPECT_EQ(bits, entry.bits) << entry.name;
        }
        // The length does not count the key, hence the extra 4. PlayTime takes 4 + 64 / 8 = 12
        // bytes, so Sound starts at byte 24.
        at += 4 + static_cast<std::size_t>(bits / 8);
    }
    // Landing exactly on the end proves there are no further entries. An account that is null, as
    // here, leaves no entry behind.
    EXPECT_EQ(at, blockEnd);
    EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(blockEnd), bytes.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << "the longer earlier save left bytes behind the block";
}

TEST_F(SaveGameTest, BytesAfterTheBlockAreIgnoredWhenReading) {
    SaveMarked(7);
    auto bytes = ReadBytes(MainFile());
    const std::size_t blockEnd = 8 + static_cast<std::size_t>(ReadInt(bytes, 8) / 8);
    // Zeros might be passed over by luck; 0xAB would be read as nonsense keys and lengths if the
    // reader went past the block.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(blockEnd), bytes.end(), std::uint8_t{0xAB});
    bool error = true;
    EXPECT_EQ(SaveGame::FromData(bytes, error)->CurrentTip, 7);
    EXPECT_FALSE(error);
}

TEST_F(SaveGameTest, RemoteUserTokenIsReadButNeverWritten) {
    const auto stored = SaveGame::Default();
    stored->CurrentTip = 4;
    // Save does not write the token, so the file is built by hand: the normal entries first, then
    // the extra one before the block is closed.
    WriteBytes(MainFile(), FileWith([&](Serialization::KeyBasedSerializer& tagged) {
                   stored->Serialize(tagged);
                   tagged.AddString("RemoteUserToken", "remote-token");
               }));
    Restart();
    EXPECT_EQ(SaveManager::Current().RemoteUserToken, "remote-token");
    EXPECT_EQ(SaveManager::Current().CurrentTip, 4);

    // One load and save is enough to drop the token from the file, though it was in memory at the
    // time.
    SaveManager::Save(false);
    bool error = true;
    EXPECT_EQ(SaveGame::FromFile(MainFile(), error)->RemoteUserToken, std::nullopt);
    EXPECT_FALSE(error);
}

TEST_F(SaveGameTest, DamagedSaveFileLoadsTheBackup) {
    struct Damage {
        std::string name;
        std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& good)> make;
    };
    // The cuts aim at different parts of the layout: 5 bytes end inside the second header integer,
    // 10 leave two of the four bytes of the block's length, and 100 end among the entries. An
    // image with a repeated key has a whole layout and must be refused all the same.
    const std::vector<Damage> damages{
        {"empty file", [](const auto&) { return std::vector<std::uint8_t>(); }},
        {"cut inside the header",
         [](const auto& good) { return std::vector<std::uint8_t>(good.begin(), good.begin() + 5); }},
        {"cut inside the block's length",
         [](const auto& good) { return std::vector<std::uint8_t>(good.begin(), good.begin() + 10); }},
        {"cut inside the block",
         [](const auto& good) { return std::vector<std::uint8_t>(good.begin(), good.begin() + 100); }},
        {"an entry longer than the block",
         [](const auto& good) {
             auto bytes = good;
             // The first entry's key is at bytes 12 to 15 and its length at 16 to 19. PlayTime's
             // 64 becomes 0xFFFF, or 65535 bits, which is about 8191 bytes.
             bytes[16] = 0xFF;  // the length of the first entry
             bytes[17] = 0xFF;
             return bytes;
         }},
        {"repeated key",
         [](const auto&) {
             return FileWith([](Serialization::KeyBasedSerializer& tagged) {
                 tagged.AddInt("CurrentTip", 1);
                 tagged.AddInt("CurrentTip", 2);
             });
         }},
    };
    SaveMarked(7);
    const auto good = ReadBytes(MainFile());
    const auto backup = ReadBytes(BackupFile());
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // The log gathers lines over the whole test, and the check below wants exactly one warning
        // for this damage.
        log.clear();
        WriteBytes(MainFile(), damage.make(good));
        EXPECT_EQ(LoadedTip(), 7);
        EXPECT_THAT(Lines(Engine::LogType::Warning), ElementsAre(HasSubstr("reading the backup")));
        // Loading from the backup must leave it untouched, or the next turn of the loop would have
        // nothing good to fall back on.
        EXPECT_EQ(ReadBytes(BackupFile()), backup);
        // A damaged main file is put aside only when the backup cannot be read either.
        EXPECT_FALSE(std::filesystem::exists(MainFile().string() + ".bad"));
    }
}

TEST_F(SaveGameTest, FileEndingRightAfterTheHeaderReadsAsTheDefaults) {
    SaveMarked(7);
    const auto good = ReadBytes(MainFile());
    // Eight bytes are exactly the header with no block after it. Unlike the cuts at 5 and 10
    // bytes, this counts as a readable game without entries, so the backup, which holds 7, is not
    // consulted.
    WriteBytes(MainFile(), std::vector<std::uint8_t>(good.begin(), good.begin() + 8));
    Restart();
    EXPECT_EQ(SaveManager::Current().CurrentTip, 0);
    EXPECT_TRUE(SaveManager::Current().Sound);
    EXPECT_THAT(Lines(Engine::LogType::Warning), IsEmpty());
}

TEST_F(SaveGameTest, BothFilesUnreadableStartFromTheDefaultsAndAreKeptAside) {
    SaveMarked(7);
    const std::vector<std::uint8_t> damagedMain{1, 2, 3};
    // The header is whole here, but the block's length of 0xFFFF bits claims about 8191 bytes in a
    // file of 12.
    const std::vector<std::uint8_t> damagedBackup{1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    WriteBytes(MainFile(), damagedMain);
    WriteBytes(BackupFile(), damagedBackup);

    EXPECT_EQ(LoadedTip(), 0);
    EXPECT_THAT(Lines(Engine::LogType::Error), ElementsAre(HasSubstr("unreadable too")));
    // The unreadable bytes are kept under a .bad name, so the next save cannot overwrite them.
    EXPECT_EQ(ReadBytes(MainFile().string() + ".bad"), damagedMain);
    EXPECT_EQ(ReadBytes(BackupFile().string() + ".bad"), damagedBackup);

    // Saving works again after the fresh start, and the copy put aside stays as it was.
    SaveMarked(3);
    EXPECT_EQ(LoadedTip(), 3);
    EXPECT_EQ(ReadBytes(MainFile().string() + ".bad"), damagedMain);
}

TEST_F(SaveGameTest, ClearSaveGameStartsOverThoughTheBackupStays) {
    SaveMarked(7);
    SaveManager::ClearSaveGame();
    EXPECT_FALSE(std::filesystem::exists(MainFile()));
    EXPECT_TRUE(std::filesystem::exists(BackupFile()));
    EXPECT_EQ(SaveManager::Current().CurrentTip, 0);
    // A missing main file means a new start, not damage. The backup still holds 7 but is not read.
    EXPECT_EQ(LoadedTip(), 0);
}

// A save that fails leaves both files as they were and is reported once; the files are replaced only
// once both new copies are whole.
TEST_F(SaveGameTest, FailedSaveLeavesBothFilesAsTheyWereAndRaisesOnSaveError) {
    struct Fault {
        std::string name;
        std::string logged;
        // A complete save still reaches the cloud when the disk refuses it.
        bool handedToTheCloud;
        std::function<void()> make;
        std::function<void()> clear;
    };
    // A folder where a temporary copy goes cannot be opened for writing, whoever runs the test.
    const auto block = [](const std::filesystem::path& path) {
        // Creating a folder inside makes the path itself a folder that is not empty, so a plain
        // remove cannot clear it out of the way either.
        std::filesystem::create_directories(path / "x");
    };
    // The first two faults strike after the game has been turned into bytes, so the cloud still
    // gets a complete copy. In the third the token alone is as long as the whole buffer, so there
    // are no complete bytes to hand over. Each fault undoes itself in clear, before the next one
    // is tried.
    const std::vector<Fault> faults{
        {"main copy cannot be written", "Saving the game failed", true,
         [&] { block(MainFile().string() + ".tmp"); },
         [this] { std::filesystem::remove_all(MainFile().string() + ".tmp"); }},
        {"backup copy cannot be written", "Saving the game failed", true,
         [&] { block(BackupFile().string() + ".tmp"); },
         [this] { std::filesystem::remove_all(BackupFile().string() + ".tmp"); }},
        {"game does not fit the buffer", "does not fit", false,
         [] { SaveManager::Current().FirebaseToken = std::string(SaveManager::SaveBufferSize, 'x'); },
         [] { SaveManager::Current().FirebaseToken.reset(); }},
    };
    CountSaveErrors();
    SaveMarked(7);
    const auto main = ReadBytes(MainFile());
    const auto backup = ReadBytes(BackupFile());
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // The counter and both records are emptied for each fault, so the counts below belong to
        // this save alone.
        saveErrors = 0;
        log.clear();
        gameServices->saves.clear();
        fault.make();
        // Differs from the 7 on disk, so a failed save that replaced a file after all would change
        // its bytes.
        SaveManager::Current().CurrentTip = 8;
        SaveManager::Save(true);
        EXPECT_EQ(saveErrors, 1);
        EXPECT_THAT(Lines(Engine::LogType::Error), ElementsAre(HasSubstr(fault.logged)));
        EXPECT_EQ(ReadBytes(MainFile()), main);
        EXPECT_EQ(ReadBytes(BackupFile()), backup);
        EXPECT_EQ(gameServices->saves.size(), fault.handedToTheCloud ? 1u : 0u);
        fault.clear();
        // clear removes only the folder it put in the way. The temporary copy of the other file
        // must have been removed by the failed save itself.
        EXPECT_FALSE(std::filesystem::exists(MainFile().string() + ".tmp"));
        EXPECT_FALSE(std::filesystem::exists(BackupFile().string() + ".tmp"));
    }
    // The failed saves did not lose the change in memory: with the faults gone, the next save
    // writes 8.
    SaveManager::Save(false);
    EXPECT_EQ(LoadedTip(), 8);
}

TEST_F(SaveGameTest, RecordThatCannotBeWrittenReachesTheCallerBeforeAnyFile) {
    SaveMarked(7);
    const auto main = ReadBytes(MainFile());
    SaveManager::Current().MyData = std::make_shared<MyData>();  // its part lists were never read
    // This failure comes out as an exception to the caller. It is raised before any file is
    // touched, so both files still hold the bytes of the last save.
    EXPECT_THROW(SaveManager::Save(false), std::invalid_argument);
    EXPECT_EQ(ReadBytes(MainFile()), main);
    EXPECT_EQ(ReadBytes(BackupFile()), main);
}

TEST_F(SaveGameTest, AchievementsAreAddedWhenMissingAndSavedWithTheCloudHandOff) {
    SaveGame& game = SaveManager::Current();
    // With the list emptied, asking gives false or null and adds nothing; the setters below are
    // what create entries.
    game.Achievements.clear();
    EXPECT_FALSE(game.HasAchieved(AchievementType::FirstUpgrade));
    EXPECT_FALSE(game.AchievementShown(AchievementType::FirstUpgrade));
    EXPECT_EQ(game.FindAchievement(AchievementType::FirstUpgrade), nullptr);

    game.SetAchievement(AchievementType::FirstUpgrade, true);
    game.SetAchievementShown(AchievementType::Donate4800, true);
    ASSERT_EQ(game.Achievements.size(), 2u);
    EXPECT_EQ(game.Achievements[0].Key, "AchievementFirstUpgrade");
    EXPECT_EQ(game.Achievements[1].ShownKey, "AchievementDonate4800Shown");
    EXPECT_FALSE(game.Achievements[1].Achieved);
    // Each setter saves by itself and hands the game to the cloud, so two calls give two cloud
    // saves.
    EXPECT_EQ(gameServices->saves.size(), 2u);

    Restart();
    EXPECT_TRUE(SaveManager::Current().HasAchieved(AchievementType::FirstUpgrade));
    EXPECT_TRUE(SaveManager::Current().AchievementShown(AchievementType::Donate4800));
    // Two entries were in memory when the game was saved, yet a loaded game has all twelve again.
    EXPECT_EQ(SaveManager::Current().Achievements.size(), 12u);
}

TEST_F(SaveGameTest, CloudHandOffOnlyWithRemoteSaveAndAnInitializedService) {
    SaveManager::Current().PlayTime = 21.5f;
    SaveManager::Save(false);
    EXPECT_THAT(gameServices->saves, IsEmpty());

    SaveManager::Save(true);
    ASSERT_EQ(gameServices->saves.size(), 1u);
    // The cloud gets the very bytes that were written to the main file, along with its path and
    // the play time.
    EXPECT_EQ(gameServices->saves[0].data, ReadBytes(MainFile()));
    EXPECT_EQ(gameServices->saves[0].filename, MainFile().string());
    EXPECT_EQ(gameServices->saves[0].playTime, 21.5f);

    // With the service not initialized, asking for a remote save adds no cloud copy, so the count
    // stays at 1.
    gameServices->initialized = false;
    SaveManager::Save(true);
    EXPECT_EQ(gameServices->saves.size(), 1u);
}

TEST_F(SaveGameTest, UntilTheAppHasItsOwnTheCloudCopyGoesToThePlatformStandIn) {
    // With no service set, the hand-off is still made, and shows only as a log line with the full
    // buffer size and the play time.
    AppServices::SetGameServices(nullptr);
    SaveManager::Current().PlayTime = 2;
    SaveManager::Save(true);
    EXPECT_THAT(Lines(Engine::LogType::Log), Contains(HasSubstr("Cloud save: 409600 bytes, played 2")));
}

TEST_F(SaveGameTest, SettingCurrentSavesWithoutTheCloudHandOff) {
    auto adopted = SaveGame::Default();
    adopted->PlayTime = 40;
    adopted->CurrentTip = 5;
    // The game is moved in, so it is reached through Current from here on. Setting it also writes
    // it to disk, which the restart below confirms.
    SaveManager::SetCurrent(std::move(adopted));
    EXPECT_EQ(SaveManager::Current().CurrentTip, 5);
    EXPECT_THAT(gameServices->saves, IsEmpty());
    EXPECT_EQ(LoadedTip(), 5);
}

TEST_F(SaveGameTest, InstallationIdIsAGuidWrittenToThePrefsAtOnceAndKept) {
    // The id becomes part of both file names and of the save key, so it has to stay the same from
    // run to run for a save to be found again.
    const std::string id = SaveManager::InstallationId();
    EXPECT_TRUE(
        std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    EXPECT_EQ(MainFile(), DataFolder() / ("savegame-" + id));
    EXPECT_EQ(BackupFile(), DataFolder() / ("savegame-" + id + "-backup"));
    EXPECT_EQ(SaveManager::SaveGameKey(), "SaveGame-" + id);
    // Another process reading the prefs now, before any save, sees the id.
    EXPECT_EQ(Engine::PlayerPrefs(DataFolder() / "prefs.json").GetString(""), id);

    Restart();
    EXPECT_EQ(SaveManager::InstallationId(), id);

    host().Prefs().DeleteKey("");
    // Once the stored id is gone, a new run makes another, and the file names change with it.
    Restart();
    EXPECT_NE(SaveManager::InstallationId(), id);
}

TEST_F(SaveGameTest, InstallationIdThatIsNoIdIsReplaced) {
    // Used as it stands, this text would turn the file name into a path that climbs out of the
    // data folder. The id is replaced and an error logged, so the main file stays directly inside
    // that folder.
    host().Prefs().SetString("", "../../elsewhere");
    host().Prefs().Save();
    Restart();
    EXPECT_EQ(MainFile().parent_path(), DataFolder());
    EXPECT_THAT(Lines(Engine::LogType::Error), ElementsAre(HasSubstr("not an id")));
}

}  // namespace
}  // namespace Velmor::Testing
