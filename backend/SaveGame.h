#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backend/AchievementType.h"
#include "backend/FairRandomData.h"
#include "backend/TutorialState.h"
#include "core/DateTime.h"
#include "core/serialization/IKeyBasedSerializable.h"

namespace Velmor {

class MyData;

// Everything the device keeps between runs besides the local back end's database. The file holds
// two int32 (version, whole play time) and one tagged block of these fields; the defaults of a
// missing entry apply only when reading, a new SaveGame has every field zero, false or none.
class SaveGame final : public Serialization::IKeyBasedSerializable {
public:
    static constexpr std::int32_t CURRENT_VERSION = 1;

    struct Achievement {
        explicit Achievement(Achievements::AchievementType type);
        Achievements::AchievementType Type;
        // "Achievement" and the type's member name; the Shown flag's key adds "Shown".
        std::string Key;
        std::string ShownKey;
        bool Achieved = false;
        bool Shown = false;
    };

    float PlayTime = 0;
    bool Sound = false;
    bool Music = false;
    bool ControlWithGestures = false;
    bool IntroWatched = false;
    bool RateUsDisabled = false;
    DateTime NextRateUsTime;
    std::optional<std::string> FirebaseToken;
    bool NotificationsEnabled = false;
    std::int32_t BattleCountSinceLastAd = 0;
    BattleState CurrentBattleState = BattleState::FirstBattle;
    MenuState1 CurrentMenuState1 = MenuState1::Begin;
    MenuState2 CurrentMenuState2 = MenuState2::Begin;
    // Writing creates the bags when there are none and keeps them, so the game saved and the game in
    // memory hold the same bags.
    mutable std::unique_ptr<Velmor::FairRandomData> FairRandomData;
    std::int32_t UnlockedStoryBits = 0;
    DateTime LastStoryBitsDay;
    DateTime DonationsLastDay;
    std::int32_t DonationsDoneToday = 0;
    std::int32_t TotalDonationsDone = 0;
    std::int32_t CurrentTip = 0;
    std::int32_t CurrentGestureTip = 0;
    bool HasBoughtInShop = false;
    std::int32_t ShopChest1Index = 0;
    std::int32_t ShopChest2Index = 0;
    DateTime ShopChest1LastOpen;
    DateTime ShopChest2LastOpen;
    // The account copy; the local back end shares it with the current player record.
    std::shared_ptr<Velmor::MyData> MyData;
    // A remote token an older save may carry: read and handed to the start-up, never written.
    std::optional<std::string> RemoteUserToken;
    std::vector<Achievement> Achievements;

    SaveGame();
    ~SaveGame() override;
    SaveGame(SaveGame&&) noexcept;
    SaveGame& operator=(SaveGame&&) noexcept;

    // The save game of an empty block: every field at its read default.
    static std::unique_ptr<SaveGame> Default();
    // Reads file bytes (two header int32, then the block). On damaged data withError is set, why says
    // what is wrong, and the result is Default().
    static std::unique_ptr<SaveGame> FromData(std::span<const std::uint8_t> data, bool& withError,
                                              std::string* why = nullptr);
    // FromData of the file; a missing or unreadable file sets error and gives Default().
    static std::unique_ptr<SaveGame> FromFile(const std::filesystem::path& path, bool& error,
                                              std::string* why = nullptr);

    void AddPlayTime(float time) { PlayTime += time; }

    void Serialize(Serialization::KeyBasedSerializer& serializer) const override;
    void Deserialize(Serialization::KeyBasedDeserializer& deserializer) override;

    Achievement* FindAchievement(Achievements::AchievementType type);
    const Achievement* FindAchievement(Achievements::AchievementType type) const;
    bool HasAchieved(Achievements::AchievementType type) const;
    bool AchievementShown(Achievements::AchievementType type) const;
    // Set the flag (adding the entry when missing) and save with the cloud hand-off.
    void SetAchievement(Achievements::AchievementType type, bool achieved);
    void SetAchievementShown(Achievements::AchievementType type, bool shown);

private:
    Achievement& FindOrAddAchievement(Achievements::AchievementType type);
};

}  // namespace Velmor
