// The daily shop: three timed card offers for parts the player owns (one free, two for gold), gold
// bought with gems, and the maintenance refresh.
#include <algorithm>

#include "backend/AppServices.h"
#include "backend/GoldPack.h"
#include "engine/Logger.h"
#include "localbackend/EconomyTables.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/LocalRandom.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StoredNames.h"
#include "localbackend/StoredTimes.h"
#include "localbackend/StubDataLoader.h"
#include "localbackend/StubDataService.h"
#include "records/RecordServices.h"

namespace Velmor {
namespace {

constexpr std::int64_t SecondsPerHour = 3600;
// A player with this many parts besides pilots does not see yesterday's offers again at once.
constexpr std::int64_t PartsForFreshOffers = 6;
// The score of a rank, as the shop counts ranks: without the record's cap.
constexpr std::int32_t ScorePerRank = 380;

// The one text form for times written or compared here. The queries compare times as strings, so a
// second form would break their order.
std::string Text(DateTime time) {
    return ExtendDateTime::DateTimeSQLite(time);
}

// The offer slots: the chest kind whose card count sizes the offer, and the rarities it may have.
struct OfferSlot {
    ChestKind Sized;
    std::vector<ItemRarity> Rarities;
};
// Gives the rules of an offer slot: 0 is the free offer, 1 and 2 are the ones for gold. Any other
// index throws. The rarities must agree with BarredRarities in the restore, which lists the ones
// left out; otherwise a restore would drop offers the shop had made.
const OfferSlot& Slot(std::int32_t index) {
    using R = ItemRarity;
    static const std::array<OfferSlot, 3> slots{
        OfferSlot{ChestKind::Free, {R::Common, R::Rare}},
        OfferSlot{ChestKind::Silver, {R::Common, R::Rare, R::Epic}},
        OfferSlot{ChestKind::Gold, {R::Common, R::Rare, R::Epic, R::Legend}}};
    if (index < 0 || index >= static_cast<std::int32_t>(slots.size())) {
        throw std::invalid_argument("Unexpected cost amount");
    }
    return slots[static_cast<std::size_t>(index)];
}

// Takes a uniformly chosen element out of the list.
template <typename T>
T TakeAny(std::vector<T>& list, LocalRandom& random) {
    // The list must not be empty, which both callers check in their loop condition. The size is
    // passed as an upper bound that Range has to leave out, or the iterator could be end().
    const auto at = list.begin() + random.Range(0, static_cast<std::int32_t>(list.size()));
    // Copied before the erase, which invalidates the iterator.
    const T taken = *at;
    list.erase(at);
    return taken;
}

// The offer's part: the first part column set; none when no column is.
std::optional<std::pair<ItemKind, std::int32_t>> OfferPart(const SqlRow& offer) {
    std::optional<std::pair<ItemKind, std::int32_t>> part;
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        const std::string column = std::string(Kind::Name) + "_id";
        // The walk over the kinds cannot be stopped early, so the test on part is what keeps the
        // first match from being overwritten.
        if (!part && !offer.IsNull(column)) {
            part.emplace(Kind::Kind, offer.Int(column));
        }
    });
    return part;
}

// Writes one offer. The currency is gold even for the free offer, whose price is 0. bought_at is
// left out of the insert, and BuyMechItem takes an offer as unsold while that column is null.
void InsertOffer(SqlCommand& command, std::int32_t userId, const StubDataService::ShopChoice& choice,
                 std::int32_t costAmount, DateTime expiredAt) {
    const std::string kind = StoredName(choice.Kind);
    command.Execute(
        "INSERT INTO shop_mech_items (user_id, " + kind +
            "_id, points, cost_currency, cost_amount, expired_at) VALUES (@userId, @itemId, @points, "
            "'gold', @costAmount, @expiredAt)",
        {{"@userId", userId},
         {"@itemId", choice.ItemId},
         {"@points", choice.Points},
         {"@costAmount", costAmount},
         {"@expiredAt", Text(expiredAt)}});
}

}  // namespace

const std::map<ChestKind, std::int32_t>& StubDataService::ShopChestsCost() {
    static const std::map<ChestKind, std::int32_t> cost{{ChestKind::Silver, 20}, {ChestKind::Gold, 54},
                                                        {ChestKind::Crown, 96},  {ChestKind::Primal, 120},
                                                        {ChestKind::Epic, 240},  {ChestKind::Legend, 500}};
    return cost;
}

// Gold per card, not per offer: GenerateShopMechItemsIfPossible multiplies it by the offer's
// points. A Rare offer of 4 cards costs 100 * 4 = 400.
const std::map<ItemRarity, std::int32_t>& StubDataService::ShopItemsCost() {
    static const std::map<ItemRarity, std::int32_t> cost{{ItemRarity::Common, 10},
                                                         {ItemRarity::Rare, 100},
                                                         {ItemRarity::Epic, 1000},
                                                         {ItemRarity::Legend, 4000}};
    return cost;
}

// Divisors, not points: SelectItem divides the slot's card count by them. A count of 20 gives 6
// Common, 4 Rare, 2 Epic or 2 Legend cards.
const std::map<ItemRarity, std::int32_t>& StubDataService::ShopMechItemsPoints() {
    static const std::map<ItemRarity, std::int32_t> divisor{
        {ItemRarity::Common, 3}, {ItemRarity::Rare, 5}, {ItemRarity::Epic, 7}, {ItemRarity::Legend, 10}};
    return divisor;
}

// Lists the kinds of which the player owns at least one part. An empty list means that no offer
// can be made.
std::vector<ItemKind> StubDataService::UserHasItemKinds(SqlCommand& command, std::int32_t userId,
                                                        std::int32_t userRank) {
    std::vector<ItemKind> kinds;
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        // Pilots are offered from rank 3 on, which is a score of 760: 760 / 380 + 1 = 3, while 759
        // still gives 2.
        if (Kind::Kind == ItemKind::Pilot && userRank <= 2) {
            return;
        }
        if (!command.Query(UserHasItemsQuery("1", Kind::Kind, "LIMIT 1"), {{"@userId", userId}}).empty()) {
            kinds.push_back(Kind::Kind);
        }
    });
    return kinds;
}

// Lists each rarity once among the player's parts of one kind, so SelectItem's draw is even
// between rarities however many parts each has.
std::vector<ItemRarity> StubDataService::UserHasItemRarities(SqlCommand& command, std::int32_t userId,
                                                             ItemKind itemKind) {
    std::vector<ItemRarity> rarities;
    for (const SqlRow row :
         command.Query(UserHasItemsQuery("DISTINCT rarity", itemKind, ""), {{"@userId", userId}})) {
        rarities.push_back(ReadStoredName<ItemRarity>(row, "rarity"));
    }
    return rarities;
}

// Chooses the part and card count for one offer slot. It draws a kind, then a rarity of that kind,
// and goes on to the next until a part is found. Each draw removes its element, so both loops end.
// An ItemId of -1 in the result means nothing fits; callers must check it before using the other
// fields.
StubDataService::ShopChoice StubDataService::SelectItem(SqlCommand& command, std::int32_t userId,
                                                        DateTime now, DateTime expiredAt,
                                                        std::int32_t index) {
    const OfferSlot& slot = Slot(index);
    const SqlRows users = command.Query("SELECT score FROM users WHERE id = @userId", {{"@userId", userId}});
    if (users.empty()) {
        throw MissingPlayerError("the player " + std::to_string(userId) + " has no row");
    }
    // Integer division makes the rank start at 1: scores 0 to 379 give 1, 380 gives 2 and 1000
    // gives 3.
    const std::int32_t rank = users[0].Int("score") / ScorePerRank + 1;
    std::int64_t partsBesidesPilots = 0;
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        if (Kind::Kind != ItemKind::Pilot) {
            // The count has no alias, so it is read back under the text of its expression. The two
            // strings have to stay the same.
            partsBesidesPilots +=
                command.Query(UserHasItemsQuery("count(*)", Kind::Kind, ""), {{"@userId", userId}})[0].Int64(
                    "count(*)");
        }
    });
    // Parts on offer now, and for a player with enough parts to choose from, yesterday's too.
    const DateTime shownSince =
        partsBesidesPilots >= PartsForFreshOffers
            ? ExtendDateTime::AddSeconds(now, -ShopMechItemFrecuencyInHours * SecondsPerHour)
            : now;

    ShopChoice choice;
    std::vector<ItemKind> kinds = UserHasItemKinds(command, userId, rank);
    // The loop relies on a new ShopChoice starting with an ItemId of -1, the same mark that stands
    // for no part found.
    while (choice.ItemId == -1 && !kinds.empty()) {
        choice.Kind = TakeAny(kinds, *random);
        const std::string column = StoredName(choice.Kind) + "_id";
        const SqlRows owned =
            command.Query(UserHasItemsQuery("uhi." + column, choice.Kind, ""), {{"@userId", userId}});
        // Only parts the player owns may be offered, so an offer adds cards to a part and does not
        // unlock a new one.
        std::vector<std::int32_t> include;
        for (const SqlRow row : owned) {
            include.push_back(row.Int(column));
        }
        // The upper bound is inclusive, so offers inserted moments ago by the same renewal are
        // excluded too and no part appears twice. Take an interval of 24 hours and noon on
        // Tuesday: an offer that ended on Tuesday at 08:00 still bars its part for a player with 6
        // parts besides pilots, but not for one with 5.
        std::vector<std::int32_t> exclude;
        for (const SqlRow row : command.Query(
                 "SELECT " + column + " FROM shop_mech_items WHERE user_id = @userId AND " + column +
                     " IS NOT NULL AND expired_at > @since AND expired_at <= @until",
                 {{"@userId", userId}, {"@since", Text(shownSince)}, {"@until", Text(expiredAt)}})) {
            exclude.push_back(row.Int(column));
        }
        // A rarity the slot bars could never be offered in it.
        std::vector<ItemRarity> rarities;
        for (ItemRarity rarity : UserHasItemRarities(command, userId, choice.Kind)) {
            if (std::find(slot.Rarities.begin(), slot.Rarities.end(), rarity) != slot.Rarities.end()) {
                rarities.push_back(rarity);
            }
        }
        while (choice.ItemId == -1 && !rarities.empty()) {
            choice.Rarity = TakeAny(rarities, *random);
            // The overload called here reports no match as -1, which lets the loop try the next
            // rarity, and after the last one the next kind.
            choice.ItemId =
                SelectItem(command, rank, choice.Kind, choice.Rarity, false, true, include, exclude);
        }
    }
    // The division can give 0, for example 2 cards / 3 for a Common part, so at least one card is
    // offered.
    choice.Points =
        std::max(1, EconomyTables::CardCount(slot.Sized, rank) / ShopMechItemsPoints().at(choice.Rarity));
    return choice;
}

// Brings the player's current offers to one free and two for gold. Valid ones are kept, unfit or
// surplus ones deleted and the gaps filled. During the tutorial nothing is touched. Running it
// again is harmless to a full set, which is why LoadMyData can call it on every load.
void StubDataService::GenerateShopMechItemsIfPossible(SqlCommand& command, std::int32_t userId) {
    if (IsInTutorial(command, userId)) {
        return;
    }
    const DateTime now = RecordServices::Clock().UtcNow();
    // One end time serves the check and the new offers alike, so those made in one renewal expire
    // together.
    const DateTime expiredAt = ExtendDateTime::AddSeconds(now, ShopMechItemFrecuencyInHours * SecondsPerHour);
    std::int32_t free = 0;
    std::int32_t priced = 0;
    // Offers that have ended are not selected and so not deleted. SelectItem still needs them to
    // know what was shown lately. The order by id makes the older offers win when there are too
    // many.
    for (const SqlRow offer : command.Query(
             "SELECT * FROM shop_mech_items WHERE user_id = @userId AND @now < expired_at AND expired_at <= "
             "@expiredAt ORDER BY id",
             {{"@userId", userId}, {"@now", Text(now)}, {"@expiredAt", Text(expiredAt)}})) {
        const bool hasPart = OfferPart(offer).has_value();
        const std::int32_t cost = offer.Int("cost_amount");
        // With current prices 0, 50, 70, 90 and 0 in id order, the first three are kept; 90 is a
        // third priced offer and the last a second free one, so both are deleted. A negative price
        // or a row without a part fails both tests as well.
        if (hasPart && cost == 0 && free == 0) {
            free = 1;
        } else if (hasPart && cost >= 1 && priced <= 1) {
            ++priced;
        } else {
            command.Execute("DELETE FROM shop_mech_items WHERE id = @id", {{"@id", offer.Int64("id")}});
        }
    }
    if (free == 0) {
        const ShopChoice choice = SelectItem(command, userId, now, expiredAt, 0);
        // A slot for which nothing fits stays empty, and the next renewal tries it again.
        if (choice.ItemId != -1) {
            InsertOffer(command, userId, choice, 0, expiredAt);
        }
    }
    // With one priced offer left, the new one follows the rules of the last slot.
    while (priced < 2) {
        // Raised before the choice, so it doubles as the slot index: starting from 0 it fills
        // slots 1 and 2. It counts even when no part is found, which is what ends the loop.
        ++priced;
        const ShopChoice choice = SelectItem(command, userId, now, expiredAt, priced);
        if (choice.ItemId != -1) {
            InsertOffer(command, userId, choice, ShopItemsCost().at(choice.Rarity) * choice.Points,
                        expiredAt);
        }
    }
}

// Sells one offer to the current player. Only the id of the passed offer is used; price, part and
// card count come from the stored row. The checks all come before the first write. The reply
// carries the offer as stored after the purchase.
Engine::Task StubDataService::BuyMechItem(std::shared_ptr<const ShopMechItemData> shopMechItem,
                                          ResponseCallback<ShopMechItemData> callback) {
    Engine::Logger::Log("BuyMechItem");
    co_await Engine::NextFrame();
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    auto bought = std::make_shared<ShopMechItemData>();
    Response<ShopMechItemData> reply;
    if (RunInTransaction(
            "BuyMechItem",
            [&](SqlCommand& command) {
                if (!player) {
                    throw MissingPlayerError("no player record to buy an offer for");
                }
                if (!shopMechItem) {
                    throw Refusal(BadRequest, "no offer to buy");
                }
                const SqlRows offers =
                    command.Query("SELECT * FROM shop_mech_items WHERE id = @offerId AND user_id = @userId",
                                  {{"@offerId", shopMechItem->Id}, {"@userId", player->Id}});
                const std::string which = "offer " + std::to_string(shopMechItem->Id);
                if (offers.empty()) {
                    throw Refusal(OfferNotFound, which + " is not the player's");
                }
                const SqlRow offer = offers[0];
                // Refused before any price check, so a repeated request for the same offer is not
                // charged twice.
                if (!offer.IsNull("bought_at")) {
                    throw Refusal(OfferAlreadyBought, which + " was bought already");
                }
                const DateTime now = RecordServices::Clock().UtcNow();
                const DateTime expiredAt = ReadStoredTime(offer, "expired_at");
                // An offer ending at this very moment is refused, in line with the queries that
                // stop listing it once now reaches expired_at.
                if (expiredAt <= now) {
                    throw Refusal(OfferExpired, which + " has ended");
                }
                const auto part = OfferPart(offer);
                const std::int32_t cost = offer.Int("cost_amount");
                // A damaged row is reported as such and not as a refusal. A negative price would
                // otherwise raise the balance when subtracted.
                if (!part || cost < 0) {
                    throw BadRowError(which + " has no part or a negative price");
                }
                const Currency currency = ReadStoredName<Currency>(offer, "cost_currency");
                const SqlRows users = command.Query("SELECT gems, gold FROM users WHERE id = @userId",
                                                    {{"@userId", player->Id}});
                if (users.empty()) {
                    throw MissingPlayerError("the player " + std::to_string(player->Id) + " has no row");
                }
                const SqlRow balance = users[0];
                // A price equal to the balance is allowed and leaves 0.
                if (cost > balance.Int(currency == Currency::Gems ? "gems" : "gold")) {
                    throw Refusal(currency == Currency::Gems ? NotEnoughGems : NotEnoughGold,
                                  which + " costs " + std::to_string(cost) + " " + StoredName(currency));
                }
                // One statement serves both currencies: the one not used is reduced by 0.
                command.Execute(
                    "UPDATE users SET gems = gems - @gems, gold = gold - @gold WHERE id = @userId",
                    {{"@gems", currency == Currency::Gems ? cost : 0},
                     {"@gold", currency == Currency::Gold ? cost : 0},
                     {"@userId", player->Id}});
                command.Execute("UPDATE shop_mech_items SET bought_at = @boughtAt WHERE id = @offerId",
                                {{"@boughtAt", Text(now)}, {"@offerId", shopMechItem->Id}});
                AddItemToUser(command, part->first, player->Id, part->second, offer.Int("points"));
                // A bought offer stays current until it ends, so the renewal keeps it as it is.
                StubDataLoader::LoadShopMechItem(
                    *bought, command,
                    command.Query("SELECT * FROM shop_mech_items WHERE id = @offerId",
                                  {{"@offerId", shopMechItem->Id}})[0]);
                GenerateShopMechItemsIfPossible(command, player->Id);
                // Publishes the new balance and the added cards to the player once the transaction
                // is kept.
                LoadMyData(command, player->Id);
            },
            reply)) {
        reply = Response<ShopMechItemData>(bought);
    }
    if (callback) {
        callback(std::move(reply));
    }
}

// Exchanges gems for gold by the cost and amount of the given pack. The reply is an empty
// ServerData that only signals success; the new balances reach the player through the record
// LoadMyData installs.
Engine::Task StubDataService::BuyGold(std::shared_ptr<const GoldPack> goldPack,
                                      ResponseCallback<ServerData> callback) {
    Engine::Logger::Log("BuyGold");
    co_await Engine::NextFrame();
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    Response<ServerData> reply;
    if (RunInTransaction(
            "BuyGold",
            [&](SqlCommand& command) {
                if (!player) {
                    throw MissingPlayerError("no player record to buy gold for");
                }
                // A negative cost would add gems and a negative amount would take gold, as the
                // update below subtracts and adds them unchecked. Zero is accepted for both.
                if (!goldPack || goldPack->Cost < 0 || goldPack->Amount < 0) {
                    throw Refusal(BadRequest, "no gold pack, or one of a negative cost or amount");
                }
                const SqlRows users =
                    command.Query("SELECT gems FROM users WHERE id = @userId", {{"@userId", player->Id}});
                if (users.empty()) {
                    throw MissingPlayerError("the player " + std::to_string(player->Id) + " has no row");
                }
                // Compared with the stored gems and not with those of the record in memory. A pack
                // costing exactly what the player has is sold.
                if (goldPack->Cost > users[0].Int("gems")) {
                    throw Refusal(NotEnoughGems,
                                  "the pack costs " + std::to_string(goldPack->Cost) + " gems");
                }
                command.Execute(
                    "UPDATE users SET gems = gems - @cost, gold = gold + @amount WHERE id = @userId",
                    {{"@cost", goldPack->Cost}, {"@amount", goldPack->Amount}, {"@userId", player->Id}});
                LoadMyData(command, player->Id);
            },
            reply)) {
        reply = Response<ServerData>(std::make_shared<ServerData>());
    }
    if (callback) {
        callback(std::move(reply));
    }
}

// Ends the current offers and makes the shop chests ready, then reloads. An offer with 20 hours
// left is moved to 4 hours ago; with an interval of 24 hours it then counts as yesterday's, so
// SelectItem avoids its part for players with enough parts.
Engine::Task StubDataService::RefreshShop() {
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    ReplyEnvelope failure;
    RunInTransaction(
        "RefreshShop",
        [&](SqlCommand& command) {
            if (!player) {
                throw MissingPlayerError("no player record to refresh the shop for");
            }
            // Stored times keep their text form; the offers stop counting as current.
            command.Execute(
                "UPDATE shop_mech_items SET expired_at = strftime('%Y-%m-%d %H:%M:%f', expired_at, '-24 "
                "hours') "
                "WHERE user_id = @userId",
                {{"@userId", player->Id}});
            // The price condition limits this to chests that are for sale; chests without a price
            // keep their own timers.
            command.Execute(
                "UPDATE chests SET ready_at = @now WHERE user_id = @userId AND cost_amount > 0 AND opened_at "
                "IS NULL",
                {{"@now", Text(RecordServices::Clock().UtcNow())}, {"@userId", player->Id}});
            // Has to come last: it makes new offers in place of those just ended and publishes the
            // chests with their new ready time.
            LoadMyData(command, player->Id);
        },
        failure);
    // A failure stays in the local envelope, as there is no callback to pass it to.
    co_return;
}

}  // namespace Velmor
