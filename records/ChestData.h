#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/DateTime.h"
#include "records/ChestItemData.h"
#include "records/RecordEnums.h"
#include "records/ServerData.h"

namespace Velmor {

class UserData;

// One chest with its rewards, unlock timer and opening cost. Time comes from
// RecordServices::Clock().
class ChestData final : public ServerData {
public:
    // Unlock time per kind in seconds.
    static constexpr std::array<std::int32_t, 8> ChestDelay{15,     14'400, 10'800, 28'800,
                                                            86'400, 86'400, 86'400, 86'400};
    // secondsLeft marker of a timer that ran out; Delay + 1 marks one not started.
    static constexpr std::int32_t TimerRanOut = -2;

    ChestData() = default;
    explicit ChestData(JsonConstruct) {}
    // A chest the player holds; it refers back to the player's record however that is held.
    explicit ChestData(UserData& owner);
    explicit ChestData(const JsonNode& node) { ChestData::SetData(node); }

    std::int32_t Id = 0;
    ChestKind Kind = ChestKind::Wood;
    std::int32_t Slot = 0;
    std::int32_t Delay = 0;
    std::int32_t Gems = 0;
    std::int32_t Gold = 0;
    std::int32_t GoldMin = 0;
    std::int32_t GoldMax = 0;
    std::int32_t CardsCount = 0;
    std::int32_t AdsCount = 0;
    std::optional<std::map<ItemRarity, std::int32_t>> GuaranteedCardsCount;
    std::optional<std::vector<std::shared_ptr<ChestPilotData>>> PilotsData;
    std::optional<std::vector<std::shared_ptr<ChestArmorData>>> ArmorsData;
    std::optional<std::vector<std::shared_ptr<ChestLegData>>> LegsData;
    std::optional<std::vector<std::shared_ptr<ChestShieldData>>> ShieldsData;
    std::optional<std::vector<std::shared_ptr<ChestArmData>>> ArmsData;
    std::optional<std::vector<std::shared_ptr<ChestCannonData>>> CannonsData;
    std::int32_t BattlesWon = 0;
    std::int32_t MaxBattlesWon = 0;
    std::int32_t secondsLeft = 0;
    DateTime ReadyAt;
    bool Unlockable = false;
    std::int32_t CostAmount = 0;
    Currency CostCurrency = Currency::Gold;
    DateTime CreatedAt;
    RecordRef<UserData> userData;

    void SetData(const JsonNode& node) override;
    void Serialize(Serialization::KeyBasedSerializer& serializer) const override;
    void Deserialize(Serialization::KeyBasedDeserializer& deserializer) override;

    // Whole seconds from now until ReadyAt, saturated to the int32 range.
    std::int32_t SecondsLeft() const;
    bool Locked() const;
    bool Unlocking() const;
    bool Ready() const { return !Locked() && !Unlocking(); }
    // Gems to open at once: one per started 10 minutes.
    std::int32_t OpenNowCost() const;
    std::int32_t AdsPerChest() const;
    // Every reward entry, by rarity then cards; built on first read and cached.
    const std::vector<std::shared_ptr<ChestItemData>>& ItemsData() const;

private:
    bool TimerNotStarted(std::int32_t delay) const {
        return static_cast<std::int64_t>(secondsLeft) == delay + 1LL;
    }

    mutable std::optional<std::vector<std::shared_ptr<ChestItemData>>> itemsData;
};

// Whole seconds from now until a time, saturated to the int32 range.
std::int32_t SecondsUntil(DateTime time);

}  // namespace Velmor
