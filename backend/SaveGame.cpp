/*
 * Reads and writes the saved state of a player: settings, menu and battle states, shop and
 * donation counters, the fair-random bags, the player record and the achievements. Loading runs
 * from FromFile through FromData to Deserialize, and a failure along that path yields a Default
 * game plus an error flag instead of an exception. Default itself runs an empty save through the
 * same path, so a new game gets its values from the fallbacks in Deserialize. Fields are stored by
 * key, and the keys in Serialize and Deserialize have to agree. The achievement setters save at
 * once.
 */
#include "backend/SaveGame.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "backend/SaveManager.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"
#include "core/serialization/SerializationError.h"
#include "records/MyData.h"

namespace Velmor {
namespace {

using Achievements::AchievementType;

constexpr std::int32_t HeaderBytes = 8;
// Every save is one 409,600-byte buffer; anything far larger is not a save file and is not read.
constexpr std::uintmax_t MaximumFileBytes = 16u << 20;

}  // namespace

// ShownKey is built from Key, so Key must be declared before it in the class: members are
// initialised in declaration order. Both strings are save keys, so renaming an enumerator loses
// that achievement's saved flags.
SaveGame::Achievement::Achievement(AchievementType type)
    : Type(type), Key("Achievement" + std::string(EnumName(type))), ShownKey(Key + "Shown") {}

SaveGame::SaveGame() = default;
SaveGame::~SaveGame() = default;
SaveGame::SaveGame(SaveGame&&) noexcept = default;
SaveGame& SaveGame::operator=(SaveGame&&) noexcept = default;

std::unique_ptr<SaveGame> SaveGame::Default() {
    // Both header integers 0, then a block holding nothing but its own length.
    static constexpr std::array<std::uint8_t, 12> empty{0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0};
    bool withError = false;
    // FromData falls back to Default on an error, so this block must always read cleanly;
    // otherwise the two would call each other without end.
    return FromData(empty, withError);
}

std::unique_ptr<SaveGame> SaveGame::FromData(std::span<const std::uint8_t> data, bool& withError,
                                             std::string* why) {
    // The flag is cleared first and set again only in the handler. The result is never null, and
    // why is written only on an error.
    withError = false;
    try {
        if (data.size() > MaximumFileBytes) {
            throw Serialization::SerializationError("save data of " + std::to_string(data.size()) +
                                                    " bytes is too large");
        }
        // A few bytes after the header are a block cut off before its length, not an absent block.
        const std::size_t afterHeader = data.size() > HeaderBytes ? data.size() - HeaderBytes : 0;
        // For example, 10 bytes leave 2 after the header and are refused; 8 bytes leave 0 and 12
        // leave 4, and both pass this check.
        if (afterHeader > 0 && afterHeader < 4) {
            throw Serialization::SerializationError("tagged block cut off inside its length");
        }
        Serialization::Deserializer reader(data);
        // The two header integers are read only to move the reader on to the tagged block; their
        // values are not used.
        reader.ReadInt();
        reader.ReadInt();
        Serialization::KeyBasedDeserializer tagged(reader);
        // Filled as a separate object, so an exception halfway through Deserialize drops it and no
        // half-read game reaches the caller.
        auto game = std::make_unique<SaveGame>();
        game->Deserialize(tagged);
        return game;
    } catch (const std::exception& error) {
        withError = true;
        if (why != nullptr) {
            *why = error.what();
        }
    }
    return Default();
}

std::unique_ptr<SaveGame> SaveGame::FromFile(const std::filesystem::path& path, bool& error,
                                             std::string* why) {
    // Set up front so that each early return below reports an error; only FromData, reached once
    // the bytes are in, clears it.
    error = true;
    std::error_code code;
    // The overload with an error code does not throw, so a missing file ends in the branch below
    // with the system's message.
    const auto size = std::filesystem::file_size(path, code);
    if (code) {
        if (why != nullptr) {
            *why = code.message();
        }
        return Default();
    }
    // Checked before the buffer is allocated, since the buffer takes its size from the file.
    if (size > MaximumFileBytes) {
        if (why != nullptr) {
            *why = "file of " + std::to_string(size) + " bytes is too large";
        }
        return Default();
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Covers a file that could not be opened as well as one that became shorter after its size was
    // taken: both give fewer bytes than asked for.
    if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        if (why != nullptr) {
            *why = "cannot read the file";
        }
        return Default();
    }
    return FromData(bytes, error, why);
}

void SaveGame::Serialize(Serialization::KeyBasedSerializer& serializer) const {
    serializer.AddFloat("PlayTime", PlayTime);
    serializer.AddBool("Sound", Sound);
    serializer.AddBool("Music", Music);
    serializer.AddBool("ControlWithGestures", ControlWithGestures);
    serializer.AddBool("IntroWatched", IntroWatched);
    serializer.AddBool("RateUsDisabled", RateUsDisabled);
    serializer.AddDateTime("NextRateUsTime", NextRateUsTime);
    serializer.AddString("FirebaseToken", FirebaseToken);
    serializer.AddBool("NotificationsEnabled", NotificationsEnabled);
    serializer.AddInt("BattleCountSinceLastAd", BattleCountSinceLastAd);
    // The enums are saved as plain numbers, so reordering or renumbering their values would change
    // the meaning of existing saves.
    serializer.AddInt("CurrentBattleState", static_cast<std::int32_t>(CurrentBattleState));
    serializer.AddInt("CurrentMenuState1", static_cast<std::int32_t>(CurrentMenuState1));
    serializer.AddInt("CurrentMenuState2", static_cast<std::int32_t>(CurrentMenuState2));
    serializer.AddInt("UnlockedStoryBits", UnlockedStoryBits);
    serializer.AddDateTime("LastStoryBitsDay", LastStoryBitsDay);
    serializer.AddDateTime("DonationsLastDay", DonationsLastDay);
    serializer.AddInt("DonationsDoneToday", DonationsDoneToday);
    serializer.AddInt("TotalDonationsDone", TotalDonationsDone);
    serializer.AddInt("CurrentTip", CurrentTip);
    serializer.AddInt("CurrentGestureTip", CurrentGestureTip);
    serializer.AddBool("HasBoughtInShop", HasBoughtInShop);
    serializer.AddInt("ShopChest1Index", ShopChest1Index);
    serializer.AddInt("ShopChest2Index", ShopChest2Index);
    serializer.AddDateTime("ShopChest1LastOpen", ShopChest1LastOpen);
    serializer.AddDateTime("ShopChest2LastOpen", ShopChest2LastOpen);
    // The bags are created here when the game has none, even though the method is const, so a save
    // always carries a set of them. A missing player record is simply left out.
    if (!FairRandomData) {
        FairRandomData = std::make_unique<Velmor::FairRandomData>();
    }
    serializer.AddOther("FairRandomData", *FairRandomData);
    if (MyData) {
        serializer.AddOther("MyData", *MyData);
    }
    for (const Achievement& achievement : Achievements) {
        serializer.AddBool(achievement.Key, achievement.Achieved);
        serializer.AddBool(achievement.ShownKey, achievement.Shown);
    }
}

void SaveGame::Deserialize(Serialization::KeyBasedDeserializer& deserializer) {
    // The second argument is the value for a key the save lacks. A game read from an empty block
    // therefore starts with sound, music and gestures on, the intro unwatched and both shop chest
    // indices at 1.
    PlayTime = deserializer.ReadFloat("PlayTime", 0);
    Sound = deserializer.ReadBool("Sound", true);
    Music = deserializer.ReadBool("Music", true);
    ControlWithGestures = deserializer.ReadBool("ControlWithGestures", true);
    IntroWatched = deserializer.ReadBool("IntroWatched", false);
    RateUsDisabled = deserializer.ReadBool("RateUsDisabled", false);
    NextRateUsTime = deserializer.ReadDateTime("NextRateUsTime", DateTime());
    FirebaseToken = deserializer.ReadString("FirebaseToken", std::nullopt);
    NotificationsEnabled = deserializer.ReadBool("NotificationsEnabled", false);
    BattleCountSinceLastAd = deserializer.ReadInt("BattleCountSinceLastAd", 0);
    CurrentBattleState = static_cast<BattleState>(deserializer.ReadInt("CurrentBattleState", 0));
    CurrentMenuState1 = static_cast<MenuState1>(deserializer.ReadInt("CurrentMenuState1", 0));
    CurrentMenuState2 = static_cast<MenuState2>(deserializer.ReadInt("CurrentMenuState2", 0));
    FairRandomData = deserializer.ReadOther<Velmor::FairRandomData>("FairRandomData");
    UnlockedStoryBits = deserializer.ReadInt("UnlockedStoryBits", 0);
    LastStoryBitsDay = deserializer.ReadDateTime("LastStoryBitsDay", DateTime());
    DonationsLastDay = deserializer.ReadDateTime("DonationsLastDay", DateTime());
    DonationsDoneToday = deserializer.ReadInt("DonationsDoneToday", 0);
    TotalDonationsDone = deserializer.ReadInt("TotalDonationsDone", 0);
    CurrentTip = deserializer.ReadInt("CurrentTip", 0);
    CurrentGestureTip = deserializer.ReadInt("CurrentGestureTip", 0);
    HasBoughtInShop = deserializer.ReadBool("HasBoughtInShop", false);
    ShopChest1Index = deserializer.ReadInt("ShopChest1Index", 1);
    ShopChest2Index = deserializer.ReadInt("ShopChest2Index", 1);
    ShopChest1LastOpen = deserializer.ReadDateTime("ShopChest1LastOpen", DateTime());
    ShopChest2LastOpen = deserializer.ReadDateTime("ShopChest2LastOpen", DateTime());
    MyData = deserializer.ReadOther<Velmor::MyData, std::shared_ptr<Velmor::MyData>>("MyData");
    RemoteUserToken = deserializer.ReadString("RemoteUserToken", std::nullopt);
    // Rebuilt from nothing with one entry per type below Size, in enum order. A repeated call
    // makes no duplicates, and a type the save does not know yet starts as neither achieved nor
    // shown.
    Achievements.clear();
    for (std::int32_t type = 0; type < static_cast<std::int32_t>(AchievementType::Size); ++type) {
        Achievement& achievement = Achievements.emplace_back(static_cast<AchievementType>(type));
        achievement.Achieved = deserializer.ReadBool(achievement.Key, false);
        achievement.Shown = deserializer.ReadBool(achievement.ShownKey, false);
    }
}

// Returns null for a type without an entry. The pointer leads into Achievements, so it must not be
// kept across a Deserialize, which clears the list.
const SaveGame::Achievement* SaveGame::FindAchievement(AchievementType type) const {
    const auto it = std::find_if(Achievements.begin(), Achievements.end(),
                                 [type](const Achievement& entry) { return entry.Type == type; });
    return it == Achievements.end() ? nullptr : &*it;
}

SaveGame::Achievement* SaveGame::FindAchievement(AchievementType type) {
    // as_const selects the const overload; without it the method would call itself forever.
    // Casting the const away is allowed because this object is not const here.
    return const_cast<Achievement*>(std::as_const(*this).FindAchievement(type));
}

bool SaveGame::HasAchieved(AchievementType type) const {
    const Achievement* entry = FindAchievement(type);
    // A type without an entry counts as not achieved, and asking about it adds none.
    return entry != nullptr && entry->Achieved;
}

bool SaveGame::AchievementShown(AchievementType type) const {
    const Achievement* entry = FindAchievement(type);
    return entry != nullptr && entry->Shown;
}

// Gives the setters an entry to write to even when the list has none for the type; a new one is
// added at the end.
SaveGame::Achievement& SaveGame::FindOrAddAchievement(AchievementType type) {
    if (Achievement* entry = FindAchievement(type)) {
        return *entry;
    }
    return Achievements.emplace_back(type);
}

void SaveGame::SetAchievement(AchievementType type, bool achieved) {
    // The flag changes before Save runs, so a save of this game already holds it. Save is not told
    // which game changed.
    FindOrAddAchievement(type).Achieved = achieved;
    SaveManager::Save(true);
}

void SaveGame::SetAchievementShown(AchievementType type, bool shown) {
    // Like SetAchievement, this starts a save on each call, even when the flag already had the
    // value.
    FindOrAddAchievement(type).Shown = shown;
    SaveManager::Save(true);
}

}  // namespace Velmor
