// The restore from the save game: when another save becomes current (a cloud save with more play, a
// redeem code), the database takes over its player record. The same steps rebuild a new local user
// from the saved record.
#include <algorithm>

#include "backend/AppServices.h"
#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "engine/Logger.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StoredNames.h"
#include "localbackend/StubDataService.h"
#include "records/RecordServices.h"

namespace Velmor {
namespace {

constexpr std::int64_t SecondsPerDay = 86'400;

std::string Text(DateTime time) {
    return ExtendDateTime::DateTimeSQLite(time);
}

// The rarities a daily offer's slot may not have: the free slot gives common and rare cards, the
// first gold slot no legend cards.
std::vector<ItemRarity> BarredRarities(std::size_t slot) {
    if (slot == 0) {
        return {ItemRarity::Epic, ItemRarity::Legend};
    }
    if (slot == 1) {
        return {ItemRarity::Legend};
    }
    return {};
}

}  // namespace

void StubDataService::PatchUserHasItems(SqlCommand& command, std::int32_t userId, std::int32_t mechId,
                                        const MyData& myData) {
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        const std::string name(Kind::Name);
        command.Execute("DELETE FROM user_has_" + name + "s WHERE user_id = @userId", {{"@userId", userId}});
        const auto& owned = Kind::Owned(myData);
        if (!owned) {
            return;
        }
        for (const auto& part : *owned) {
            if (!part) {
                continue;
            }
            command.Execute("INSERT INTO user_has_" + name + "s (user_id, " + name +
                                "_id, level, points) VALUES (@userId, @itemId, @level, @points)",
                            {{"@userId", userId},
                             {"@itemId", part->Id},
                             {"@level", part->Level},
                             {"@points", part->AccPoints}});
        }
    });
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        if (const auto& equipped = Kind::Equipped(myData)) {
            EquipItemToUser(command, Kind::Kind, mechId, equipped->Id);
        }
    });
}

void StubDataService::PatchChests(SqlCommand& command, std::int32_t userId, const MyData& myData) {
    // Ids are never handed out again, so the contents of the chests deleted here stay with them.
    command.Execute("DELETE FROM chests WHERE user_id = @userId", {{"@userId", userId}});
    const DateTime now = RecordServices::Clock().UtcNow();
    if (myData.IsInTutorial) {
        // The wooden chests opened so far, so that the tutorial's count goes on from there. More than
        // the tutorial's chests would end it just the same.
        const std::int32_t opened = std::clamp(myData.OpenedWoodSlotChestsCount, 0, TutorialWoodChestCount);
        for (std::int32_t i = 0; i < opened; ++i) {
            command.Execute(
                "INSERT INTO chests (user_id, kind, slot, opened_at) VALUES (@userId, 'wood', -1, @openedAt)",
                {{"@userId", userId}, {"@openedAt", Text(ExtendDateTime::AddSeconds(now, -SecondsPerDay))}});
        }
    }
    std::vector<const ChestData*> chests;
    if (myData.SlotChestsData) {
        for (const auto& chest : *myData.SlotChestsData) {
            chests.push_back(chest.get());
        }
    }
    for (const auto* single : {myData.CrownChestData.get(), myData.ShopChestData1.get(),
                               myData.ShopChestData2.get(), myData.FreeChestData.get()}) {
        chests.push_back(single);
    }
    for (const ChestData* chest : chests) {
        if (chest == nullptr) {
            continue;
        }
        if (chest->Locked() && chest->Kind != ChestKind::Crown) {
            // Without a ready time its timer has not started: it stays locked.
            command.Execute(
                "INSERT INTO chests (user_id, kind, slot, created_at) VALUES (@userId, @kind, @slot, "
                "@createdAt)",
                {{"@userId", userId},
                 {"@kind", StoredName(chest->Kind)},
                 {"@slot", chest->Slot},
                 {"@createdAt", Text(chest->CreatedAt)}});
            continue;
        }
        command.Execute(
            "INSERT INTO chests (user_id, kind, slot, battles_won, ready_at, created_at, cost_amount, "
            "cost_currency) VALUES (@userId, @kind, @slot, @battlesWon, @readyAt, @createdAt, @costAmount, "
            "@costCurrency)",
            {{"@userId", userId},
             {"@kind", StoredName(chest->Kind)},
             {"@slot", chest->Slot},
             {"@battlesWon", chest->BattlesWon},
             {"@readyAt", Text(chest->ReadyAt)},
             {"@createdAt", Text(chest->CreatedAt)},
             {"@costAmount", chest->CostAmount},
             {"@costCurrency", StoredName(chest->CostCurrency)}});
    }
    GenerateFreeChestIfPossible(command, userId);
}

void StubDataService::PatchShopMechItems(SqlCommand& command, std::int32_t userId, const MyData& myData) {
    command.Execute("DELETE FROM shop_mech_items WHERE user_id = @userId", {{"@userId", userId}});
    static const std::vector<std::unique_ptr<ShopMechItemData>> none;
    const auto& offers = myData.ShopMechItemsData ? *myData.ShopMechItemsData : none;
    Engine::Logger::Log("amount of loading items " + std::to_string(offers.size()));
    const std::string now = Text(RecordServices::Clock().UtcNow());
    for (std::size_t slot = 0; slot < offers.size(); ++slot) {
        const ShopMechItemData* offer = offers[slot].get();
        // An offer beyond the three slots, of no part, of no cards or of a negative price is none the
        // shop makes; nor one of a part the player no longer owns or of a rarity its slot never has.
        bool valid =
            slot < 3 && offer != nullptr && offer->ItemData && offer->Points > 0 && offer->CostAmount >= 0;
        if (valid) {
            const auto owned = LoadOwnedPart(command, userId, offer->ItemKind, offer->ItemData->Id);
            const std::vector<ItemRarity> barred = BarredRarities(slot);
            valid = owned && std::find(barred.begin(), barred.end(), owned->Rarity) == barred.end();
        }
        if (!valid) {
            Engine::Logger::Log("Invalid item id, will create new ones for the rest");
            break;
        }
        const std::string kind = StoredName(offer->ItemKind);
        command.Execute(
            "INSERT INTO shop_mech_items (user_id, " + kind +
                "_id, points, cost_currency, cost_amount, expired_at, bought_at) VALUES (@userId, "
                "@itemId, @points, @costCurrency, @costAmount, @expiredAt, @boughtAt)",
            {{"@userId", userId},
             {"@itemId", offer->ItemData->Id},
             {"@points", offer->Points},
             {"@costCurrency", StoredName(offer->CostCurrency)},
             {"@costAmount", offer->CostAmount},
             {"@expiredAt", Text(offer->ExpiredAt)},
             {"@boughtAt", offer->Bought ? std::optional<std::string>(now) : std::nullopt}});
    }
    GenerateShopMechItemsIfPossible(command, userId);
}

Engine::Task StubDataService::PatchUser() {
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    const std::shared_ptr<const MyData> saved = SaveManager::Current().MyData;
    ReplyEnvelope failure;
    RunInTransaction(
        "PatchUser",
        [&](SqlCommand& command) {
            if (!player) {
                throw MissingPlayerError("no player record to restore into");
            }
            if (!saved) {
                throw Refusal(BadRequest, "the save game holds no player record");
            }
            // A record without a stored name keeps the player's.
            command.Execute(
                "UPDATE users SET name = coalesce(@userName, name), gems = @gems, gold = @gold, score = "
                "@score, "
                "is_in_tutorial = @isInTutorial, battle_count = @battleCount, battle_won_count = "
                "@battleWonCount "
                "WHERE id = @userId",
                {{"@userName", saved->RawName()},
                 {"@gems", saved->Gems},
                 {"@gold", saved->Gold},
                 {"@score", saved->Score},
                 {"@isInTutorial", saved->IsInTutorial ? 1 : 0},
                 {"@battleCount", saved->BattleCount},
                 {"@battleWonCount", saved->BattleWonCount},
                 {"@userId", player->Id}});
            if (saved->MechData) {
                command.Execute("UPDATE mechs SET level = @level, points = @points WHERE user_id = @userId",
                                {{"@level", saved->MechData->Level},
                                 {"@points", saved->MechData->AccPoints},
                                 {"@userId", player->Id}});
            }
            const MechData mech = LoadMech(command, player->Id);
            PatchUserHasItems(command, player->Id, mech.Id, *saved);
            PatchChests(command, player->Id, *saved);
            PatchShopMechItems(command, player->Id, *saved);
            // The token goes with the rest, in the same transaction.
            if (saved->Token) {
                WriteUserToken(command, player->Id, *saved->Token);
            }
        },
        failure);
    co_return;
}

}  // namespace Velmor
