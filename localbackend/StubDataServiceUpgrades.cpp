// Cards and gold into levels: the upgrade of a part and the mech's experience it brings, and the two
// sides of a clan card donation (the asker receives cards, the donor gives them for gold and
// experience).
#include <algorithm>
#include <limits>

#include "backend/AppServices.h"
#include "engine/Logger.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StoredNames.h"
#include "localbackend/StubDataLoader.h"
#include "localbackend/StubDataService.h"

namespace Velmor {
namespace {

// What one donated card earns its donor, in gold and in mech experience per multiplier step: a rare
// card counts ten times.
constexpr std::int64_t DonationGoldPerCard = 5;
// Applied to both earnings: three rare cards earn at most 5 * 10 * 3 = 150 gold and 10 * 3 = 30
// experience, three others 15 gold and 3 experience.
constexpr std::int64_t RareDonationMultiplier = 10;

// Labels a part in refusal texts by its kind's stored name and its id.
std::string Which(const ItemData& part) {
    return StoredName(part.CameraType()) + " " + std::to_string(part.Id);
}

// An empty result means the user has no row, which callers must keep apart from a stored balance
// of 0: they throw MissingPlayerError for the first and go on with the second.
std::optional<std::int64_t> StoredGold(SqlCommand& command, std::int32_t userId) {
    const SqlRows users = command.Query("SELECT gold FROM users WHERE id = @userId", {{"@userId", userId}});
    return users.empty() ? std::nullopt : std::optional<std::int64_t>(users[0].Int64("gold"));
}

// Only values can be bound as SQL parameters, so the column name is joined in from the kind.
// Whoever uses this clause must bind both @userId and @itemId, and may append further AND
// conditions, as UpgradeItem does.
std::string OwnershipWhere(ItemKind kind) {
    return " WHERE user_id = @userId AND " + StoredName(kind) + "_id = @itemId";
}

// Must run before the first use of itemData, since the requests below read its kind and id
// straight afterwards.
void RequirePart(const std::shared_ptr<const ItemData>& part) {
    if (!part) {
        throw StubDataService::Refusal(StubDataService::BadRequest, "no part named");
    }
}

// Cards more (or fewer) of an owned part; a part not owned stays unowned.
void AddPartPoints(SqlCommand& command, std::int32_t userId, ItemKind kind, std::int32_t itemId,
                   std::int32_t points) {
    // The change is relative and the statement has no lower bound, so a caller passing negative
    // points compares them with the stored count first, as DonateCard does.
    command.Execute(
        "UPDATE user_has_" + StoredName(kind) + "s SET points = points + @points" + OwnershipWhere(kind),
        {{"@points", points}, {"@userId", userId}, {"@itemId", itemId}});
}

}  // namespace

// Throws instead of returning an empty mech, so callers can add to AccPoints without a check of
// their own.
MechData StubDataService::LoadMech(SqlCommand& command, std::int32_t userId) {
    const SqlRows mechs =
        command.Query("SELECT * FROM mechs WHERE user_id = @userId LIMIT 1", {{"@userId", userId}});
    if (mechs.empty()) {
        throw MissingPlayerError("user " + std::to_string(userId) + " has no mech");
    }
    MechData mech;
    StubDataLoader::LoadMechData(mech, mechs[0]);
    return mech;
}

// Takes the new total, not an increase, and raises the level by one at most per call. With
// PointsToUpgrade 100, a total of 105 is stored as 105 and adds a level; the points are not reset.
// The mech must be freshly loaded, because its threshold decides the level.
void StubDataService::SetMechPoints(SqlCommand& command, const MechData& mech, std::int64_t points) {
    // Callers add in 64 bits, so a sum beyond the 32-bit maximum is stored as that maximum instead
    // of wrapping to a negative number.
    points = std::clamp<std::int64_t>(points, 0, std::numeric_limits<std::int32_t>::max());
    command.Execute(
        "UPDATE mechs SET points = @points, level = level + @levelUp WHERE id = @mechId",
        {{"@points", points}, {"@levelUp", points >= mech.PointsToUpgrade ? 1 : 0}, {"@mechId", mech.Id}});
}

// Returns null when the player has no such part; both callers turn that into an ItemNotOwned
// refusal.
std::shared_ptr<ItemData> StubDataService::LoadOwnedPart(SqlCommand& command, std::int32_t userId,
                                                         ItemKind itemKind, std::int32_t itemId) {
    std::shared_ptr<ItemData> part;
    // Turns the runtime itemKind into a compile-time type, so that the matching record class and
    // its loader can be chosen.
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        // Leaves only the lambda, so the other kinds are still tried.
        if (Kind::Kind != itemKind) {
            return;
        }
        const SqlRows rows = command.Query(
            UserHasItemsQuery("*", Kind::Kind, "AND " + std::string(Kind::Name) + "s.id = @itemId LIMIT 1"),
            {{"@userId", userId}, {"@itemId", itemId}});
        if (!rows.empty()) {
            auto record = std::make_shared<typename Kind::Record>();
            StubDataLoader::Load(*record, command, rows[0]);
            part = std::move(record);
        }
    });
    return part;
}

// Checks ownership, then cards, then gold, all before the first write, and then pays, raises the
// part's level and credits the mech. The parameters are taken by value because they must outlive
// the wait for the next frame.
Engine::Task StubDataService::UpgradeItem(std::shared_ptr<const ItemData> itemData,
                                          ResponseCallback<ItemData> callback) {
    Engine::Logger::Log("UpgradeItem");
    co_await Engine::NextFrame();
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    std::shared_ptr<ItemData> upgraded;
    Response<ItemData> reply;
    if (RunInTransaction(
            "UpgradeItem",
            [&](SqlCommand& command) {
                if (!player) {
                    throw MissingPlayerError("no player record to upgrade a part for");
                }
                RequirePart(itemData);
                // The stored cards and gold decide, not the record the client holds.
                const ItemKind kind = itemData->CameraType();
                const std::shared_ptr<ItemData> stored =
                    LoadOwnedPart(command, player->Id, kind, itemData->Id);
                if (!stored) {
                    throw Refusal(ItemNotOwned, Which(*itemData) + " is not the player's");
                }
                if (!stored->HasPointsToUpgrade()) {
                    throw Refusal(NotEnoughCards, Which(*stored) + " has " + std::to_string(stored->Points) +
                                                      " of the " + std::to_string(stored->PointsToUpgrade) +
                                                      " cards of its next level");
                }
                const auto gold = StoredGold(command, player->Id);
                if (!gold) {
                    throw MissingPlayerError("the player " + std::to_string(player->Id) + " has no row");
                }
                // An exact balance is enough: 200 gold against a cost of 200 passes and leaves 0.
                if (*gold < stored->GoldToUpgrade) {
                    throw Refusal(NotEnoughGold, "the next level of " + Which(*stored) + " costs " +
                                                     std::to_string(stored->GoldToUpgrade) + " gold");
                }
                command.Execute("UPDATE users SET gold = gold - @cost WHERE id = @userId",
                                {{"@cost", stored->GoldToUpgrade}, {"@userId", player->Id}});
                // The cards stay: the new level's base counts them.
                command.Execute("UPDATE user_has_" + StoredName(kind) + "s SET level = level + 1" +
                                    OwnershipWhere(kind) + " AND points >= @pointsToUpgrade",
                                {{"@userId", player->Id},
                                 {"@itemId", itemData->Id},
                                 {"@pointsToUpgrade", stored->PointsToUpgrade}});
                // Read again after the update so that the reply carries the new level. The earlier
                // record stays in use below: the experience credited is that of the level just
                // left.
                upgraded = LoadOwnedPart(command, player->Id, kind, itemData->Id);
                const MechData mech = LoadMech(command, player->Id);
                SetMechPoints(command, mech, std::int64_t{mech.AccPoints} + stored->XP);
                // Comes after the writes, so what it reads through this command includes them.
                LoadMyData(command, player->Id);
            },
            reply)) {
        reply = Response<ItemData>(upgraded);
    }
    // Runs after the transaction has ended, for failures as well as successes; a caller may pass
    // no callback.
    if (callback) {
        callback(std::move(reply));
    }
}

// The asker's side: it charges nothing and credits no experience.
Engine::Task StubDataService::AddCards(std::shared_ptr<const ItemData> itemData, std::int32_t amount) {
    Engine::Logger::Log("AddCards");
    co_await Engine::NextFrame();
    RunForPlayer("AddCards", [&](SqlCommand& command, const MyData& player) {
        RequirePart(itemData);
        // Zero passes and changes nothing, while a negative amount would take cards away.
        if (amount < 0) {
            throw Refusal(BadRequest, "a negative number of cards to add");
        }
        const ItemKind kind = itemData->CameraType();
        AddPartPoints(command, player.Id, kind, itemData->Id, amount);
    });
}

// The donor's side. The gold and xp arguments are the totals the caller expects after the
// donation, not the earnings, so each is compared with its stored value before anything is
// credited.
Engine::Task StubDataService::DonateCard(std::shared_ptr<const ItemData> itemData, std::int32_t amount,
                                         std::int32_t gold, std::int32_t xp) {
    Engine::Logger::Log("DonateCard");
    co_await Engine::NextFrame();
    RunForPlayer("DonateCard", [&](SqlCommand& command, const MyData& player) {
        RequirePart(itemData);
        // A negative amount would turn into a gain of cards when it is negated below.
        if (amount < 1) {
            throw Refusal(BadRequest, "a donation of no cards");
        }
        const ItemKind kind = itemData->CameraType();
        const std::shared_ptr<ItemData> stored = LoadOwnedPart(command, player.Id, kind, itemData->Id);
        if (!stored) {
            throw Refusal(ItemNotOwned, Which(*itemData) + " is not the player's to donate");
        }
        // The stored cards decide: giving more than the player holds would eat into its level.
        if (stored->Points < amount) {
            throw Refusal(NotEnoughCards, Which(*stored) + " has " + std::to_string(stored->Points) +
                                              " cards, not " + std::to_string(amount));
        }
        AddPartPoints(command, player.Id, kind, itemData->Id, -amount);
        // The caller's totals were computed from the record it held: a total above what the
        // donation earns on top of the stored value (gold spent meanwhile) credits only the
        // earnings, one below the stored value (gold won meanwhile) takes nothing away.
        const std::int64_t multiplier = stored->Rarity == ItemRarity::Rare ? RareDonationMultiplier : 1;
        const auto storedGold = StoredGold(command, player.Id);
        if (!storedGold) {
            throw MissingPlayerError("the player " + std::to_string(player.Id) + " has no row");
        }
        // With 1000 gold stored and three rare cards given, a total of 1150 or 1200 credits 150,
        // 1100 credits 100, and 950 credits 0.
        const std::int64_t goldCredit =
            std::clamp<std::int64_t>(gold - *storedGold, 0, DonationGoldPerCard * multiplier * amount);
        command.Execute("UPDATE users SET gold = gold + @credit WHERE id = @userId",
                        {{"@credit", goldCredit}, {"@userId", player.Id}});
        const MechData mech = LoadMech(command, player.Id);
        // The same limit for experience, without the gold factor: five cards that are not rare
        // credit at most 5.
        const std::int64_t xpCredit =
            std::clamp<std::int64_t>(xp - std::int64_t{mech.AccPoints}, 0, multiplier * amount);
        SetMechPoints(command, mech, mech.AccPoints + xpCredit);
    });
}

}  // namespace Velmor
