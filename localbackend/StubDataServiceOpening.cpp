// Opening a chest: its price, its gold and gems, its cards (the extra ones drawn from the fair-random
// bags of the save game so that they come at exactly the planned rate), and crediting all of it.
#include <algorithm>
#include <array>
#include <cmath>

#include "backend/AppServices.h"
#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "core/ExtendList.h"
#include "engine/Host.h"
#include "engine/Logger.h"
#include "engine/PlayerPrefs.h"
#include "localbackend/EconomyTables.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/LocalRandom.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StoredNames.h"
#include "localbackend/StoredTimes.h"
#include "localbackend/StubDataService.h"
#include "records/RecordServices.h"

namespace Velmor {
namespace {

// Preference key read in OpenChest. While its value is below BagsFixed, the bags are rebuilt the
// next time EffectiveCardsByRarity runs; the new value is stored after the commit of an opening
// that rebuilt them.
constexpr const char* ShuffleAlreadyFixed = "ShuffleAlreadyFixed";
// The value of the preference once the bags follow the current refill rules.
constexpr int BagsFixed = 2;
// The length of a Rare or Epic bag: its rate is extra cards per 1000 chests.
constexpr std::int32_t PerMille = 1000;
// A chest spreads its cards over at most this many different parts.
constexpr std::int32_t MostEntries = 5;

// The position in this array is also the position in the counts returned by ChestEntryCounts, so
// AddChestCards can pair counts[i] with Kinds[i]. Another kind needs the size of those count
// arrays changed too.
constexpr std::array<ItemKind, 6> Kinds{ItemKind::Pilot,  ItemKind::Armor, ItemKind::Leg,
                                        ItemKind::Shield, ItemKind::Arm,   ItemKind::Cannon};
// The order in which AddChestCards places the planned cards, one rarity after the other.
constexpr std::array<ItemRarity, 4> Rarities{ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic,
                                             ItemRarity::Legend};

// Removes the last `count` elements equal to `value`; the others keep their order.
void RemoveLast(std::vector<bool>& list, bool value, std::size_t count) {
    // Walks back from the end until `count` matches have been passed, or to the front if there are
    // fewer, in which case every match goes. For 1,0,1,1,0 with value 1 and count 2 the cut stops
    // at index 2 and the result is 1,0,0.
    std::size_t cut = list.size();
    std::size_t found = 0;
    while (cut > 0 && found < count) {
        --cut;
        found += list[cut] == value ? 1 : 0;
    }
    // What lies before the cut is copied whole, matches included; behind it just the other value
    // survives.
    std::vector<bool> kept(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(cut));
    for (std::size_t i = cut; i < list.size(); ++i) {
        if (list[i] != value) {
            kept.push_back(list[i]);
        }
    }
    list = std::move(kept);
}

// An id list as a JSON array for json_each(), so that a statement's text stays the same for every list.
std::optional<std::string> IdList(const std::vector<std::int32_t>& ids) {
    // No list at all rather than "[]": SelectItem reads NULL as "no restriction", whereas an empty
    // include array would match no part.
    if (ids.empty()) {
        return std::nullopt;
    }
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        text += (i == 0 ? "" : ",") + std::to_string(ids[i]);
    }
    return text + "]";
}

// The list must not be empty, which the callers check first. The result refers into the list, so
// it has to be copied if it is to outlive it.
template <typename T>
const T& Choose(const std::vector<T>& list, LocalRandom& random) {
    return list[static_cast<std::size_t>(random.Range(0, static_cast<std::int32_t>(list.size())))];
}

// The chest's entries of the rarity, per kind (in the order of Kinds), in one statement.
std::array<std::int32_t, 6> ChestEntryCounts(SqlCommand& command, std::int32_t chestId, ItemRarity rarity) {
    // The text is built once and reused, since only the two bound values differ between calls.
    // Each kind gives one subquery in parentheses, named after the kind so that it can be read
    // back by name. It counts rows, that is different parts: a part with 4 points counts as 1.
    static const std::string query = [] {
        std::string text = "SELECT ";
        for (std::size_t i = 0; i < Kinds.size(); ++i) {
            text += (i == 0 ? "(" : ", (") + StubDataService::ChestHasItemsQuery("count(*)", Kinds[i], "") +
                    ") AS " + StoredName(Kinds[i]);
        }
        return text;
    }();
    const SqlRows rows = command.Query(query, {{"@chestId", chestId}, {"@rarity", StoredName(rarity)}});
    // A SELECT of bare subqueries yields exactly one row, even for a chest without cards, where
    // all counts are 0.
    const SqlRow row = rows[0];
    std::array<std::int32_t, 6> counts{};
    for (std::size_t i = 0; i < Kinds.size(); ++i) {
        counts[i] = row.Int(StoredName(Kinds[i]));
    }
    return counts;
}

std::vector<std::int32_t> Ids(const SqlRows& rows, std::string_view column) {
    std::vector<std::int32_t> ids;
    ids.reserve(rows.size());
    for (const SqlRow row : rows) {
        ids.push_back(row.Int(column));
    }
    return ids;
}

// The ids of the user's parts of a kind.
std::vector<std::int32_t> OwnedIds(SqlCommand& command, std::int32_t userId, ItemKind kind) {
    // Table and column names cannot be bound as parameters, so they are put together from the
    // stored name of the kind.
    const std::string k = StoredName(kind);
    return Ids(command.Query("SELECT " + k + "_id FROM user_has_" + k + "s WHERE user_id = @userId",
                             {{"@userId", userId}}),
               k + "_id");
}

// The default value is the free chest: an amount of 0, which the balance check in OpenChest lets
// through.
struct Price {
    Currency In = Currency::Gems;
    std::int32_t Amount = 0;
};

// What opening the chest costs now, from its row: a shop chest its price once its wait is over, an
// earned chest the gems of the time left once its timer runs (a crown chest once it is full), a
// chest paid for before it was made nothing.
Price PriceOf(const SqlRow& chest, ChestKind kind, const std::string& which) {
    const std::int32_t cost = chest.Int("cost_amount");
    const std::optional<DateTime> readyAt = ReadOptionalStoredTime(chest, "ready_at");
    // A negative cost marks the prepaid chest. It is decided before ready_at is looked at, so no
    // timer can hold it back.
    if (cost < 0) {
        return {};
    }
    // For a chest with a cost, ready_at is the moment from which it can be bought. A missing time
    // refuses, and a time equal to now is accepted.
    if (cost > 0) {
        if (!readyAt || *readyAt > RecordServices::Clock().UtcNow()) {
            throw StubDataService::Refusal(StubDataService::ChestNotReady, which + " cannot be bought yet");
        }
        return {ReadStoredName<Currency>(chest, "cost_currency"), cost};
    }
    // From here the cost is 0. Without ready_at the timer has not been started, and a crown chest
    // with too few battles won stays locked even if it has a time.
    if (!readyAt || (kind == ChestKind::Crown &&
                     chest.Int("battles_won") < StubDataService::BattlesWonCountPerCrownChest)) {
        throw StubDataService::Refusal(StubDataService::ChestLocked, which + " is locked");
    }
    // A throwaway record with just the time set, so that the gem price comes from the same
    // OpenNowCost calculation that ChestData offers elsewhere.
    ChestData timer;
    timer.ReadyAt = *readyAt;
    return {Currency::Gems, timer.OpenNowCost()};
}

}  // namespace

// Rebuilds every drawable bag in place for the given rank. The unread entries stay in front, the
// number of extra cards is brought to the new rate, then the length is corrected with blanks, and
// the cursor goes back to the start.
void StubDataService::GenerateNewFairRandomArrays(Velmor::FairRandomData& bags, std::int32_t userRank,
                                                  RandomGenerator& random) {
    // Epic and Legend chests hold only guaranteed cards; their bags are never drawn from.
    for (ChestKind kind :
         {ChestKind::Free, ChestKind::Silver, ChestKind::Gold, ChestKind::Crown, ChestKind::Primal}) {
        for (ItemRarity rarity : Velmor::FairRandomData::Rarities) {
            const std::vector<bool>& bag = bags.GetList(kind, rarity);
            // A stored cursor outside the bag is pulled to its nearest end, so the iterators below
            // stay within the list. At the end of the bag the unread rest is simply empty.
            const auto cursor = static_cast<std::size_t>(std::clamp<std::int64_t>(
                bags.GetIndex(kind, rarity), 0, static_cast<std::int64_t>(bag.size())));
            // The unread rest keeps its order: a new rate never grants or withholds what it still owes.
            std::vector<bool> kept(bag.begin() + static_cast<std::ptrdiff_t>(cursor), bag.end());
            // Extra cards still waiting in the unread rest. With a rate of 200, a rest of 400
            // entries owing 100 gets 100 more cards and 500 blanks, which makes 1000 entries with
            // 200 cards.
            const auto owed = static_cast<std::int64_t>(std::count(kept.begin(), kept.end(), true));
            const std::int32_t rate = EconomyTables::ExtraCardNumber(kind, rarity, userRank);
            // A legend bag is one extra card in `rate` chests.
            const bool legend = rarity == ItemRarity::Legend;
            // A legend rate of 0 gives neither card nor length, so that bag ends up empty; a rate
            // of 50 gives one card in 50 entries.
            const std::int64_t wanted = legend ? (rate != 0 ? 1 : 0) : rate;
            const std::int64_t length = legend ? rate : PerMille;
            std::vector<bool> added;
            // Surplus cards are taken from the far end, so the ones due soonest keep their place
            // in the order.
            if (owed > wanted) {
                RemoveLast(kept, true, static_cast<std::size_t>(owed - wanted));
            } else {
                added.assign(static_cast<std::size_t>(wanted - owed), true);
            }
            // Negative when the unread rest alone is longer than the new bag. If a legend rate
            // drops to 40 while 70 entries with one card are unread, this is -30 and the last 30
            // blanks are cut.
            const std::int64_t missing =
                length - static_cast<std::int64_t>(kept.size()) - static_cast<std::int64_t>(added.size());
            if (missing >= 0) {
                added.insert(added.end(), static_cast<std::size_t>(missing), false);
            } else {
                RemoveLast(kept, false, static_cast<std::size_t>(-missing));
            }
            // Just the new entries are shuffled. Mixing in the kept ones would change the order
            // the player is already partway through.
            ExtendList::Shuffle(added, random);
            kept.insert(kept.end(), added.begin(), added.end());
            bags.SetList(kind, rarity, kept);
            bags.ResetIndex(kind, rarity);
        }
    }
    // Remembered so that EffectiveCardsByRarity rebuilds the bags again when the rank differs.
    bags.UserRank = userRank;
}

// Guaranteed cards plus at most one drawn card per bag rarity; common takes what is left of the
// chest's total. It changes the bags passed in and sets their flags, from which OpenChest decides
// whether the save game must be written.
std::map<ItemRarity, std::int32_t> StubDataService::EffectiveCardsByRarity(CardBags& bags,
                                                                           ChestKind chestKind,
                                                                           std::int32_t userRank,
                                                                           RandomGenerator& random) {
    // Wood, Epic and Legend chests take no extra cards, so the state of the bags for these kinds
    // is not examined below.
    const bool draws =
        chestKind != ChestKind::Wood && chestKind != ChestKind::Epic && chestKind != ChestKind::Legend;
    bool intact = true;
    for (ItemRarity rarity : Velmor::FairRandomData::Rarities) {
        intact = intact && (!draws || bags.Bags.CanDraw(chestKind, rarity));
    }
    // A changed rank or an unset preference rebuilds all bags even if this chest draws from none.
    // Regenerated then makes sure the result is saved although Drawn stays false.
    if (userRank != bags.Bags.UserRank || !bags.Fixed || !intact) {
        GenerateNewFairRandomArrays(bags.Bags, userRank, random);
        bags.Fixed = true;
        bags.Regenerated = true;
    }
    std::map<ItemRarity, std::int32_t> cards = EconomyTables::GuaranteedCardsByRarity(chestKind, userRank);
    // References into a std::map survive later insertions, so this one stays valid while the loop
    // below adds other rarities.
    std::int32_t& common = cards[ItemRarity::Common];
    common = EconomyTables::CardCount(chestKind, userRank);
    if (chestKind == ChestKind::Wood) {
        return cards;
    }
    // With a total of 10, 2 guaranteed rare cards and one more drawn, rare becomes 3 and common 7.
    // Indexing also creates entries of 0 for rarities without cards, which AddChestCards skips.
    for (ItemRarity rarity : Velmor::FairRandomData::Rarities) {
        if (draws && bags.Bags.Pop(chestKind, rarity, random)) {
            ++cards[rarity];
        }
        common -= cards[rarity];
    }
    bags.Drawn = bags.Drawn || draws;
    return cards;
}

// Picks a random part within the player's rank, or failing that the matching part with the lowest
// rank requirement. Empty id lists mean no restriction. Returns -1 when nothing fits, which
// callers must check before storing it.
std::int32_t StubDataService::SelectItem(SqlCommand& command, std::int32_t userRank, ItemKind itemKind,
                                         ItemRarity itemRarity, bool noMatterRank, bool isShopMechItem,
                                         const std::vector<std::int32_t>& includeItemIds,
                                         const std::vector<std::int32_t>& excludeItemIds) {
    const std::string head = "SELECT id FROM " + StoredName(itemKind) + "s WHERE rarity = @rarity AND ";
    const std::string lists =
        "(@include IS NULL OR id IN (SELECT value FROM json_each(@include))) AND "
        "(@exclude IS NULL OR id NOT IN (SELECT value FROM json_each(@exclude)))";
    const std::string rarity = StoredName(itemRarity);
    const std::optional<std::string> include = IdList(includeItemIds);
    const std::optional<std::string> exclude = IdList(excludeItemIds);
    // With noMatterRank the random choice is skipped as well, and the result is the fixed first
    // part by rank requirement and id.
    if (!noMatterRank) {
        const SqlRows rows = command.Query(
            head + "rank_requirement <= @rank AND " + lists + " ORDER BY random() LIMIT 1",
            {{"@rarity", rarity}, {"@rank", userRank}, {"@include", include}, {"@exclude", exclude}});
        if (!rows.empty()) {
            return rows[0].Int("id");
        }
        // Shop items get no fallback, so a part above the player's rank is not returned for them.
        if (isShopMechItem) {
            return -1;
        }
    }
    // The part the fewest ranks keep from the player.
    const SqlRows rows = command.Query(head + lists + " ORDER BY rank_requirement, id LIMIT 1",
                                       {{"@rarity", rarity}, {"@include", include}, {"@exclude", exclude}});
    return rows.empty() ? -1 : rows[0].Int("id");
}

// One row per part and chest: adding a part that is already there raises its points, so 1 point
// plus 1 gives 2. The conflict clause relies on a unique key over the chest and part ids.
std::int32_t StubDataService::AddItemToChest(SqlCommand& command, std::int32_t chestId, ItemKind itemKind,
                                             std::int32_t itemId, std::int32_t points) {
    const std::string k = StoredName(itemKind);
    command.Execute("INSERT INTO chest_has_" + k + "s (chest_id, " + k +
                        "_id, points) VALUES (@chestId, @itemId, @points) ON CONFLICT (chest_id, " + k +
                        "_id) DO UPDATE SET points = points + excluded.points",
                    {{"@chestId", chestId}, {"@itemId", itemId}, {"@points", points}});
    return itemId;
}

// Builds text only; the caller binds @chestId and @rarity. The select list and the extra part are
// inserted as SQL, not as values.
std::string StubDataService::ChestHasItemsQuery(std::string_view select, ItemKind itemKind,
                                                std::string_view extraQuery) {
    const std::string k = StoredName(itemKind);
    return "SELECT " + std::string(select) + " FROM " + k + "s INNER JOIN chest_has_" + k + "s AS chi ON " +
           k + "s.id = chi." + k + "_id WHERE chi.chest_id = @chestId AND " + k + "s.rarity = @rarity " +
           std::string(extraQuery);
}

// Writes the cards to the chest's own tables; OpenChest credits them to the player afterwards. The
// chest row must already carry its opening time when this runs.
void StubDataService::AddChestCards(SqlCommand& command, std::int32_t chestId, ChestKind kind,
                                    std::int32_t rank, std::int32_t userId, CardBags& bags) {
    // This count includes the chest being opened, because OpenChest stamps opened_at first. Thus 1
    // means the first chest; stamping later would shift the special case to the second.
    const std::int32_t opened =
        command
            .Query("SELECT count(*) FROM chests WHERE user_id = @userId AND opened_at IS NOT NULL",
                   {{"@userId", userId}})[0]
            .Int("count(*)");
    if (opened == 1 && kind == ChestKind::Wood) {
        // The player's first chest: one common card each of the armor and the arm the player has.
        for (ItemKind partKind : {ItemKind::Armor, ItemKind::Arm}) {
            // A player who owns no part of this kind yields an empty include list, which lifts the
            // restriction, so any common part of the kind may come.
            const std::int32_t part = SelectItem(command, rank, partKind, ItemRarity::Common, false, false,
                                                 OwnedIds(command, userId, partKind));
            if (part != -1) {
                AddItemToChest(command, chestId, partKind, part, 1);
            }
        }
        // Returns before the bags are touched, so this chest neither draws from them nor rebuilds
        // them.
        return;
    }

    // The plan: cards per rarity, and the number of different parts each rarity aims at.
    const std::int32_t total = EconomyTables::CardCount(kind, rank);
    // Half the cards rounded up, at most 5: 3 cards aim at 2 parts, 20 cards at 5.
    const std::int32_t entries = std::min((total + 1) / 2, MostEntries);
    std::map<ItemRarity, std::int32_t> cards{{ItemRarity::Common, total}};
    std::map<ItemRarity, std::int32_t> targets{{ItemRarity::Common, entries}};
    // Common is skipped because its share is worked out again here, by taking the other rarities
    // from the total.
    for (const auto& [rarity, count] : EffectiveCardsByRarity(bags, kind, rank, random->Choices())) {
        if (rarity == ItemRarity::Common || count < 1) {
            continue;
        }
        cards[ItemRarity::Common] -= count;
        cards[rarity] = count;
        // The rarity's share of the parts, rounded down but at least 1. With 20 cards, 5 parts and
        // 4 rare cards it is 1, leaving 4 for common. For 2 cards with one rare, common is left
        // with a target of 0; the test for present == 0 below still gives its card a part.
        targets[rarity] = total == 0 ? 1 : std::max(1, entries * count / total);
        targets[ItemRarity::Common] -= targets[rarity];
    }
    const bool primal = kind == ChestKind::Primal;
    if (primal) {
        // Exactly one pilot, of a rarity above common; more cards of that rarity may join it.
        std::vector<ItemRarity> higher;
        // Apart from common, the plan holds just rarities with at least one card, so taking one
        // away for the pilot cannot go below 0.
        for (const auto& [rarity, count] : cards) {
            if (rarity != ItemRarity::Common) {
                higher.push_back(rarity);
            }
        }
        if (!higher.empty()) {
            const ItemRarity rarity = Choose(higher, *random);
            const std::int32_t pilot = SelectItem(command, rank, ItemKind::Pilot, rarity, false, false);
            if (pilot != -1) {
                AddItemToChest(command, chestId, ItemKind::Pilot, pilot, 1);
                // The pilot uses up one planned card, so the chest's total stays the same.
                --cards[rarity];
            }
        }
    }

    // Cards are placed one at a time, and the chest's contents are read again before each, since
    // the previous card may have added a part. A rarity absent from the plan is passed over.
    for (ItemRarity rarity : Rarities) {
        const auto planned = cards.find(rarity);
        for (std::int32_t card = 0; planned != cards.end() && card < planned->second; ++card) {
            const auto counts = ChestEntryCounts(command, chestId, rarity);
            std::int32_t present = 0;
            std::vector<ItemKind> fresh;
            std::vector<ItemKind> held;
            // Splits the kinds into those that already have a part of this rarity and those that
            // may still get one. Common pilots are not started, and a primal chest starts no pilot
            // here; the one placed above counts as held and can gain cards.
            for (std::size_t i = 0; i < Kinds.size(); ++i) {
                present += counts[i];
                if (counts[i] > 0) {
                    held.push_back(Kinds[i]);
                } else if (Kinds[i] != ItemKind::Pilot || (rarity != ItemRarity::Common && !primal)) {
                    fresh.push_back(Kinds[i]);
                }
            }
            ItemKind partKind = ItemKind::Pilot;
            std::int32_t part = -1;
            // New parts are opened until the target is reached, then further cards go to parts
            // already present. When no kind is left to start, the remaining cards also go to held
            // parts.
            if ((present < targets[rarity] || present == 0) && !fresh.empty()) {
                // A new part, of a kind that has none of this rarity in the chest yet.
                partKind = Choose(fresh, *random);
                part = SelectItem(command, rank, partKind, rarity, false, false);
            } else if (!held.empty()) {
                // One more card of a part already in the chest.
                partKind = Choose(held, *random);
                // Restricted to the parts in the chest, so the new card adds a point to an
                // existing row. A part above the player's rank that came in through SelectItem's
                // fallback is found again through the same fallback.
                part = SelectItem(command, rank, partKind, rarity, false, false,
                                  Ids(command.Query(ChestHasItemsQuery("id", partKind, ""),
                                                    {{"@chestId", chestId}, {"@rarity", StoredName(rarity)}}),
                                      "id"));
            }
            // A catalog without such a part gives no card rather than a card of no part.
            if (part != -1) {
                AddItemToChest(command, chestId, partKind, part, 1);
            }
        }
    }
}

// Needs the caller's transaction, as it throws to refuse. The price is checked before the first
// write; then come the opening stamp, the cards, the credit to the player and any follow-up chest.
std::shared_ptr<ChestData> StubDataService::OpenChest(SqlCommand& command, std::int32_t userId,
                                                      const SqlRow& chest) {
    const std::int32_t chestId = chest.Int("id");
    const SqlRows users =
        command.Query("SELECT score, gems, gold FROM users WHERE id = @userId", {{"@userId", userId}});
    if (users.empty()) {
        throw MissingPlayerError("the player " + std::to_string(userId) + " has no row");
    }
    const std::string which = "chest " + std::to_string(chestId);
    const ChestKind kind = ReadStoredName<ChestKind>(chest, "kind");
    const Price price = PriceOf(chest, kind, which);
    const std::int32_t gems = users[0].Int("gems");
    const std::int32_t gold = users[0].Int("gold");
    if (price.Amount > (price.In == Currency::Gems ? gems : gold)) {
        throw Refusal(price.In == Currency::Gems ? NotEnoughGems : NotEnoughGold,
                      which + " costs " + std::to_string(price.Amount) + " " + StoredName(price.In));
    }

    const std::int32_t rank = UserData::RankFromScore(users[0].Int("score"));
    std::int32_t rolledGems = 0;
    // Kinds without an entry in the table give no gems. The 1 is added because the upper bound of
    // Range is exclusive.
    if (const auto range = EconomyTables::GemRanges().find(kind); range != EconomyTables::GemRanges().end()) {
        rolledGems = random->Range(range->second.Min, range->second.Max + 1);
    }
    std::int32_t rolledGold = 0;
    // The rolled amount is scaled and rounded down, so the multiplier applies to the roll and not
    // to the bounds.
    if (EconomyTables::GoldRanges().contains(kind)) {
        const IntRange range = EconomyTables::GoldRange(kind, rank);
        rolledGold =
            static_cast<std::int32_t>(std::floor(static_cast<float>(random->Range(range.Min, range.Max + 1)) *
                                                 EconomyTables::GoldRangeMultiplier));
    }
    // Has to come before AddChestCards, which counts the opened chests to recognise the player's
    // first.
    command.Execute("UPDATE chests SET gems = @gems, gold = @gold, opened_at = @openedAt WHERE id = @chestId",
                    {{"@gems", rolledGems},
                     {"@gold", rolledGold},
                     {"@openedAt", ExtendDateTime::DateTimeSQLite(RecordServices::Clock().UtcNow())},
                     {"@chestId", chestId}});

    // The bags are the save game's only once this operation is kept.
    CardBags bags;
    if (const auto& saved = SaveManager::Current().FairRandomData) {
        bags.Bags = *saved;
    }
    Engine::Host* host = Engine::Host::Current();
    // Without a host the preference counts as unset, which forces a rebuild whenever cards are
    // drawn up.
    bags.Fixed = host != nullptr && host->Prefs().GetInt(ShuffleAlreadyFixed, 0) >= BagsFixed;
    AddChestCards(command, chestId, kind, rank, userId, bags);

    // Price and reward are booked as one difference: a price of 50 gems with 12 rolled changes the
    // gems by -38. At most one of the two prices is nonzero.
    const std::int32_t gemsPrice = price.In == Currency::Gems ? price.Amount : 0;
    const std::int32_t goldPrice = price.In == Currency::Gold ? price.Amount : 0;
    command.Execute("UPDATE users SET gems = gems + @gems, gold = gold + @gold WHERE id = @userId",
                    {{"@gems", std::int64_t{rolledGems} - gemsPrice},
                     {"@gold", std::int64_t{rolledGold} - goldPrice},
                     {"@userId", userId}});
    // Credits what was actually stored for the chest, read back from its tables, so cards dropped
    // for lack of a part are not credited.
    ForEachPartKind([&](auto partKind) {
        using Kind = decltype(partKind);
        const std::string column = std::string(Kind::Name) + "_id";
        for (const SqlRow entry : command.Query("SELECT " + column + ", points FROM chest_has_" +
                                                    std::string(Kind::Name) + "s WHERE chest_id = @chestId",
                                                {{"@chestId", chestId}})) {
            AddItemToUser(command, Kind::Kind, userId, entry.Int(column), entry.Int("points"));
        }
    });

    // The opened chest is followed up once it is stamped and credited. A cost of 0 tells the
    // earned crown chest from one bought in the shop or prepaid, and those two start no new one.
    if (kind == ChestKind::Free) {
        GenerateFreeChestIfPossible(command, userId);
    } else if (kind == ChestKind::Crown && chest.Int("cost_amount") == 0) {
        GenerateOrUpdateCrownChestIfPossible(command, userId, 0);
    }
    // Loaded after all the writes, so the returned record reflects the stored gems, gold and
    // cards.
    std::shared_ptr<ChestData> opened = LoadChestById(command, LoadMyData(command, userId), chestId);

    // If the bags were neither drawn from nor rebuilt, the saved ones are still right and nothing
    // is written.
    if (bags.Drawn || bags.Regenerated) {
        AfterCommit([this, bags = std::move(bags)] {
            SaveManager::Current().FairRandomData = std::make_unique<Velmor::FairRandomData>(bags.Bags);
            // The preference is raised just after a rebuild, and only once the rebuilt bags are in
            // the save game.
            if (Engine::Host* current = Engine::Host::Current(); current != nullptr && bags.Regenerated) {
                current->Prefs().SetInt(ShuffleAlreadyFixed, BagsFixed);
                current->Prefs().Save();
            }
            SaveGameWhenKept();
        });
    }
    return opened;
}

// Waits a frame, then opens the chest in one transaction and answers through the callback, if
// there is one, on success and failure alike. The shared pointer is taken by value so that the
// chest stays alive across the wait.
Engine::Task StubDataService::OpenChest(std::shared_ptr<const ChestData> chest,
                                        ResponseCallback<ChestData> callback) {
    Engine::Logger::Log("OpenChest");
    co_await Engine::NextFrame();
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    std::shared_ptr<ChestData> opened;
    Response<ChestData> reply;
    if (RunInTransaction(
            "OpenChest",
            [&](SqlCommand& command) {
                const SqlRows rows = ClosedChestOf(command, player, chest);
                opened = OpenChest(command, player->Id, rows[0]);
            },
            reply)) {
        // The record is handed over only when the whole transaction succeeded, since `opened` may
        // already be set when a later step fails.
        reply = Response<ChestData>(opened);
    }
    if (callback) {
        callback(std::move(reply));
    }
}

}  // namespace Velmor
