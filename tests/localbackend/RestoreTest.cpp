#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/SaveManager.h"
#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::UnorderedElementsAre;

constexpr double Hour = 3600;

template <typename T>
std::unique_ptr<T> SavedPart(std::int32_t id, std::int32_t level, std::int32_t points) {
    auto part = std::make_unique<T>();
    part->Id = id;
    part->Level = level;
    part->AccPoints = points;
    return part;
}

// A chest as the reload hands it to the save game: a timer not started, running until readyAt, or
// run out.
enum class Timer { NotStarted, Running, RanOut };
std::unique_ptr<ChestData> SavedChest(ChestKind kind, std::int32_t slot, Timer timer, DateTime readyAt = {}) {
    auto chest = std::make_unique<ChestData>();
    chest->Kind = kind;
    chest->Slot = slot;
    chest->Delay = ChestData::ChestDelay[static_cast<std::size_t>(kind)];
    chest->secondsLeft = timer == Timer::NotStarted ? chest->Delay + 1 : timer == Timer::RanOut ? -2 : 3600;
    chest->ReadyAt = readyAt;
    chest->CreatedAt = DateTime::FromUnixMilliseconds(1'709'000'000'000);
    return chest;
}

// The save game's player record restored into the database: by PatchUser into the current player,
// and by the rebuild of a new local user.
class RestoreTest : public LocalBackendFixture {
protected:
    RestoreTest() {
        WakeUp();
        guest = CreateGuest();
    }

    DateTime Now(double seconds = 0) const {
        return DateTime(clock->now + static_cast<std::int64_t>(seconds * DateTime::TicksPerSecond),
                        DateTime::Kind::Utc);
    }

    // Two pilots (the rare one equipped), one part of each other kind, three slot chests (locked,
    // running, ready), a crown chest, a shop chest and three offers, the second for a part not owned.
    std::shared_ptr<MyData> Crafted() {
        auto saved = StorableAccount();
        saved->Token = "restored-token";
        saved->SetRawName("O'Malley");
        saved->Gems = 321;
        saved->Gold = 654;
        saved->Score = 1234;
        saved->BattleCount = 50;
        saved->BattleWonCount = 30;
        saved->IsInTutorial = false;
        saved->MechData->Level = 3;
        saved->MechData->AccPoints = 50;
        saved->PilotsData->push_back(SavedPart<PilotData>(1, 3, 9));
        saved->PilotsData->push_back(SavedPart<PilotData>(4, 2, 5));
        saved->ArmorsData->push_back(SavedPart<ArmorData>(2, 1, 1));
        saved->LegsData->push_back(SavedPart<LegData>(1, 1, 1));
        saved->ShieldsData->push_back(SavedPart<ShieldData>(1, 1, 1));
        saved->ArmsData->push_back(SavedPart<ArmData>(1, 1, 1));
        saved->CannonsData->push_back(SavedPart<CannonData>(1, 1, 1));
        saved->EquippedPilotData = SavedPart<PilotData>(4, 2, 5);
        saved->EquippedArmorData = SavedPart<ArmorData>(2, 1, 1);
        saved->EquippedLegData = SavedPart<LegData>(1, 1, 1);
        saved->EquippedShieldData = SavedPart<ShieldData>(1, 1, 1);
        saved->EquippedArmData = SavedPart<ArmData>(1, 1, 1);
        saved->EquippedCannonData = SavedPart<CannonData>(1, 1, 1);
        saved->SlotChestsData->push_back(SavedChest(ChestKind::Silver, 0, Timer::NotStarted));
        saved->SlotChestsData->push_back(SavedChest(ChestKind::Gold, 1, Timer::Running, Now(Hour)));
        saved->SlotChestsData->push_back(SavedChest(ChestKind::Wood, 2, Timer::RanOut));
        saved->CrownChestData = SavedChest(ChestKind::Crown, -1, Timer::RanOut);
        saved->CrownChestData->BattlesWon = 3;
        saved->ShopChestData1 = SavedChest(ChestKind::Silver, -1, Timer::Running, Now(5 * Hour));
        saved->ShopChestData1->CostAmount = 20;
        saved->ShopChestData1->CostCurrency = Currency::Gems;
        const auto offer = [&](ItemKind kind, std::shared_ptr<ItemData> part, std::int32_t points,
                               std::int32_t cost, bool bought) {
            auto item = std::make_unique<ShopMechItemData>();
            item->ItemKind = kind;
            item->ItemData = std::move(part);
            item->Points = points;
            item->CostAmount = cost;
            item->CostCurrency = Currency::Gold;
            item->ExpiredAt = Now(10 * Hour);
            item->Bought = bought;
            return item;
        };
        saved->ShopMechItemsData->push_back(
            offer(ItemKind::Armor, SavedPart<ArmorData>(2, 1, 1), 3, 0, true));
        saved->ShopMechItemsData->push_back(
            offer(ItemKind::Pilot, SavedPart<PilotData>(9, 1, 1), 1, 4000, false));
        saved->ShopMechItemsData->push_back(offer(ItemKind::Leg, SavedPart<LegData>(1, 1, 1), 2, 20, false));
        return saved;
    }

    // Writes the record into the save file and starts the app again, which reads it back.
    void SaveAndRestart(std::shared_ptr<MyData> saved) {
        SaveManager::Current().MyData = std::move(saved);
        SaveManager::Save(false);
        const auto current = player->record;
        Restart();
        ownerComponent = nullptr;
        // A seed of its own: the same one would draw the tokens of the users made before again.
        service = NewService(Seed + ++restarts);
        WakeUp();
        ASSERT_NE(SaveManager::Current().MyData, nullptr);
        player->record = current;
    }

    void PatchUser() { ASSERT_TRUE(Run(service->PatchUser())); }

    std::shared_ptr<MyData> guest;
    std::uint64_t restarts = 0;
};

TEST_F(RestoreTest, ASavedRecordIsRestoredByPatchUserAndByTheRebuildOfANewUser) {
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild ? "the rebuild of a new user" : "PatchUser");
        SaveAndRestart(Crafted());
        if (rebuild) {
            // The start-up after the credentials were cleared.
            Replies<MyData> replies;
            ASSERT_TRUE(Run(service->CreateUser("Guest", replies.Callback())));
            ASSERT_TRUE(replies.Only().Success());
        } else {
            PatchUser();
            // The callers restart the app, whose start-up reloads the player by the saved token.
            EXPECT_EQ(player->record, guest);
            Reload();
        }
        const MyData& record = *player->record;
        EXPECT_EQ(record.Token, "restored-token");
        EXPECT_EQ(Count("SELECT count(*) FROM users WHERE token = 'restored-token'"), 1);
        EXPECT_EQ(record.RawName(), "O'Malley");
        EXPECT_EQ(record.Gems, 321);
        EXPECT_EQ(record.Gold, 654);
        EXPECT_EQ(record.Score, 1234);
        EXPECT_FALSE(record.IsInTutorial);
        if (!rebuild) {
            EXPECT_EQ(record.BattleCount, 50);
            EXPECT_EQ(record.BattleWonCount, 30);
        }
        EXPECT_EQ(record.MechData->Level, 3);
        EXPECT_EQ(record.MechData->AccPoints, 50);

        // The parts at their levels and cards, and the equipment.
        ASSERT_EQ(record.PilotsData->size(), 2u);
        for (const auto& pilot : *record.PilotsData) {
            EXPECT_EQ(pilot->Level, pilot->Id == 1 ? 3 : 2);
            EXPECT_EQ(pilot->AccPoints, pilot->Id == 1 ? 9 : 5);
        }
        EXPECT_EQ(record.EquippedPilotData->Id, 4);
        EXPECT_EQ(record.EquippedPilotData->Level, 2);
        EXPECT_EQ(record.EquippedArmorData->Id, 2);
        EXPECT_EQ(record.ArmorsData->size(), 1u);
        EXPECT_EQ(record.CannonsData->size(), 1u);

        // The locked chest stays locked, the running one keeps its ready time, the ready one is ready.
        ASSERT_EQ(record.SlotChestsData->size(), 3u);
        const ChestData& silver = *record.SlotChestsData->at(0);
        EXPECT_EQ(silver.Kind, ChestKind::Silver);
        EXPECT_EQ(silver.Slot, 0);
        EXPECT_TRUE(silver.Locked());
        const ChestData& gold = *record.SlotChestsData->at(1);
        EXPECT_EQ(gold.Kind, ChestKind::Gold);
        EXPECT_TRUE(gold.Unlocking());
        EXPECT_EQ(gold.ReadyAt.Ticks / DateTime::TicksPerSecond, Now(Hour).Ticks / DateTime::TicksPerSecond);
        const ChestData& wood = *record.SlotChestsData->at(2);
        EXPECT_EQ(wood.Kind, ChestKind::Wood);
        EXPECT_TRUE(wood.Ready());
        ASSERT_NE(record.CrownChestData, nullptr);
        EXPECT_EQ(record.CrownChestData->BattlesWon, 3);
        ASSERT_NE(record.ShopChestData1, nullptr);
        EXPECT_EQ(record.ShopChestData1->CostAmount, 20);
        EXPECT_EQ(record.ShopChestData1->CreatedAt.Ticks / DateTime::TicksPerSecond,
                  DateTime::FromUnixMilliseconds(1'709'000'000'000).Ticks / DateTime::TicksPerSecond);
        // No free chest was saved: a new one, ready at once.
        ASSERT_NE(record.FreeChestData, nullptr);
        EXPECT_TRUE(record.FreeChestData->Ready());

        // The first offer comes back, bought now; the second names a part not owned, so the shop
        // makes the other two anew.
        ASSERT_EQ(record.ShopMechItemsData->size(), 3u);
        const ShopMechItemData& first = *record.ShopMechItemsData->front();
        EXPECT_EQ(first.ItemKind, ItemKind::Armor);
        EXPECT_EQ(first.ItemData->Id, 2);
        EXPECT_EQ(first.Points, 3);
        EXPECT_EQ(first.CostAmount, 0);
        EXPECT_TRUE(first.Bought);
        EXPECT_EQ(Text("SELECT bought_at FROM shop_mech_items WHERE user_id = " + std::to_string(record.Id) +
                       " AND armor_id = 2 AND cost_amount = 0"),
                  At(0));
        for (std::size_t i = 1; i < 3; ++i) {
            const ShopMechItemData& renewed = *record.ShopMechItemsData->at(i);
            EXPECT_GT(renewed.CostAmount, 0);
            EXPECT_FALSE(renewed.Bought);
            EXPECT_NE(renewed.ItemData->Id, 9);
        }
        EXPECT_TRUE(Logged("amount of loading items 3"));
        EXPECT_TRUE(Logged("Invalid item id, will create new ones for the rest"));
        log.clear();
    }
}

TEST_F(RestoreTest, ARestoredTutorialGoesOnFromTheWoodenChestsOpenedSoFar) {
    struct Case {
        const char* name;
        std::int32_t opened;
        std::int32_t restored;
    };
    for (const Case& c :
         std::vector<Case>{{"two opened", 2, 2}, {"a count beyond any tutorial", 1'000'000'000, 3}}) {
        SCOPED_TRACE(c.name);
        auto saved = StorableAccount();
        saved->Token = guest->Token;
        saved->IsInTutorial = true;
        saved->OpenedWoodSlotChestsCount = c.opened;
        saved->PilotsData->push_back(SavedPart<PilotData>(1, 1, 1));
        SaveAndRestart(saved);
        PatchUser();
        Reload();
        EXPECT_EQ(player->record->OpenedWoodSlotChestsCount, c.restored);
        EXPECT_TRUE(player->record->IsInTutorial);
        EXPECT_EQ(player->record->FreeChestData, nullptr);
    }
    // With two wooden chests opened, the next won battle makes the third and ends the tutorial.
    auto saved = StorableAccount();
    saved->Token = guest->Token;
    saved->IsInTutorial = true;
    saved->OpenedWoodSlotChestsCount = 2;
    SaveAndRestart(saved);
    PatchUser();
    Reload();
    Replies<BattleData> created;
    ASSERT_TRUE(Run(service->CreateBattle(player->record->Id, created.Callback(), -1)));
    ASSERT_TRUE(created.Only().Success());
    ASSERT_TRUE(Run(service->FinishBattle(created.Only().Result->Id, player->record->Id, {})));
    EXPECT_FALSE(player->record->IsInTutorial);
    ASSERT_EQ(player->record->SlotChestsData->size(), 1u);
    EXPECT_EQ(player->record->SlotChestsData->front()->Kind, ChestKind::Wood);
}

TEST_F(RestoreTest, PartsTheCatalogOrThePlayerLacksDropOutAndTheReloadMendsTheEquipment) {
    auto saved = Crafted();
    // A pilot the catalog no longer has, and an armor equipped that the record does not own.
    saved->PilotsData->push_back(SavedPart<PilotData>(99'999, 4, 20));
    saved->EquippedArmorData = SavedPart<ArmorData>(3, 1, 1);
    SaveAndRestart(saved);
    PatchUser();
    Reload();
    const MyData& record = *player->record;
    ASSERT_EQ(record.PilotsData->size(), 2u);
    for (const auto& pilot : *record.PilotsData) {
        EXPECT_NE(pilot->Id, 99'999);
    }
    ASSERT_NE(record.EquippedArmorData, nullptr);
    EXPECT_EQ(record.EquippedArmorData->Id, 2);
    EXPECT_EQ(Value("SELECT armor_id FROM mechs WHERE user_id = " + std::to_string(record.Id)), 2);
    EXPECT_TRUE(Logged("Armor was broken, fixing it!"));
}

TEST_F(RestoreTest, ARestoreThatFailsKeepsNothingOfIt) {
    auto saved = Crafted();
    // The same part twice cannot be stored.
    saved->ArmorsData->push_back(SavedPart<ArmorData>(2, 5, 50));
    SaveAndRestart(saved);
    PatchUser();
    const std::string id = std::to_string(guest->Id);
    EXPECT_EQ(Text("SELECT token FROM users WHERE id = " + id), guest->Token);
    EXPECT_EQ(Value("SELECT gold FROM users WHERE id = " + id), guest->Gold);
    EXPECT_EQ(Text("SELECT name FROM users WHERE id = " + id), "Guest");
    EXPECT_EQ(Count("SELECT count(*) FROM user_has_pilots WHERE user_id = " + id), 1);
    EXPECT_EQ(Value("SELECT pilot_id FROM mechs WHERE user_id = " + id), guest->EquippedPilotData->Id);
    EXPECT_FALSE(Lines(Engine::LogType::Error).empty());
}

TEST_F(RestoreTest, PatchUserWithoutASavedRecordChangesNothing) {
    SaveManager::Current().MyData.reset();
    PatchUser();
    EXPECT_EQ(Text("SELECT name FROM users WHERE id = " + std::to_string(guest->Id)), "Guest");
    EXPECT_EQ(Count("SELECT count(*) FROM user_has_pilots WHERE user_id = " + std::to_string(guest->Id)), 1);
}

}  // namespace
}  // namespace Velmor::Testing
