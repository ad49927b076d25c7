/*
 * Checks the daily shop of one guest player: how a reload fills, keeps and clears the offers, what
 * they cost, and what buying and refreshing change. The tests write rows straight into the
 * database, run a reload or a service operation, and read the rows back as Offer values. Such
 * direct writes do not reach the player's record in memory until the service loads it again.
 * Offers are read in id order, so a set comes out as the free slot followed by the two gold slots,
 * and a newer set follows the older one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/GoldPack.h"
#include "backend/SaveManager.h"
#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

constexpr double Hour = 3600;
// The names are joined into table and column names: "pilot" gives pilots, user_has_pilots and
// pilot_id. A new entry has to fit all three forms.
const std::vector<std::string> PartKinds{"pilot", "armor", "leg", "shield", "arm", "cannon"};

// One row of the daily shop as the database holds it.
struct Offer {
    std::int64_t Id;
    std::string Kind;
    // Stays -1, with an empty Kind, for a row that names no part.
    std::int64_t PartId;
    std::string Rarity;
    std::int64_t Points;
    std::int64_t Cost;
    // Kept as the stored text, so it is compared with the text that At gives and not as a time.
    std::string ExpiredAt;
    bool Bought;
};

class ShopTest : public LocalBackendFixture {
protected:
    // The database has to be awake before the guest can be created. The fallback id of -1 keeps a
    // failed creation from being dereferenced here. The tutorial flag is cleared in the database,
    // and the shop appears at the next reload.
    ShopTest() {
        WakeUp();
        guest = CreateGuest();
        userId = guest ? guest->Id : -1;
        Sql("UPDATE users SET is_in_tutorial = 0 WHERE id = " + Id());
    }

    std::string Id() const { return std::to_string(userId); }
    // The score sets the rank, one rank for each 380 points in the cases here: 0 is rank 1, 380 is
    // rank 2 and 6 * 380 is rank 7.
    void SetScore(std::int32_t score) {
        Sql("UPDATE users SET score = " + std::to_string(score) + " WHERE id = " + Id());
    }
    // The player owns every catalog part of these rarities ("'rare', 'epic'") and nothing else.
    void OwnOnly(const std::string& rarities) {
        // The delete comes before the insert so that a part the guest already has is not stored
        // twice. Each part comes in at level 1 with one card. The list of rarities goes into the
        // IN clause as it is, so it must bring its own quotes.
        for (const std::string& kind : PartKinds) {
            Sql("DELETE FROM user_has_" + kind + "s WHERE user_id = " + Id() + "; INSERT INTO user_has_" +
                kind + "s (user_id, " + kind + "_id, level, points) SELECT " + Id() + ", id, 1, 1 FROM " +
                kind + "s WHERE rarity IN (" + rarities + ")");
        }
    }
    // Returns the player's whole table, including ended and bought offers, so tests that want the
    // current set have to pick it by position or by end time.
    std::vector<Offer> Offers() const {
        std::vector<Offer> offers;
        SQLite::Database db = Open();
        SQLite::Statement rows(db, "SELECT * FROM shop_mech_items WHERE user_id = " + Id() + " ORDER BY id");
        while (rows.executeStep()) {
            Offer offer{rows.getColumn("id").getInt64(),
                        "",
                        -1,
                        "",
                        rows.getColumn("points").getInt64(),
                        rows.getColumn("cost_amount").getInt64(),
                        rows.getColumn("expired_at").getString(),
                        !rows.getColumn("bought_at").isNull()};
            // An offer names its part in one of six id columns. The first one that is set gives
            // the kind, and the rarity then comes from that kind's catalog table, which must have
            // the part because the result is dereferenced.
            for (const std::string& kind : PartKinds) {
                if (!rows.getColumn((kind + "_id").c_str()).isNull()) {
                    offer.Kind = kind;
                    offer.PartId = rows.getColumn((kind + "_id").c_str()).getInt64();
                    offer.Rarity =
                        *Text("SELECT rarity FROM " + kind + "s WHERE id = " + std::to_string(offer.PartId));
                    break;
                }
            }
            offers.push_back(offer);
        }
        return offers;
    }
    // A negative endsIn makes an offer that has already ended. The row starts out not bought.
    std::int64_t InsertOffer(const std::string& kind, std::int64_t partId, std::int64_t cost, double endsIn,
                             std::int64_t points = 1) {
        // The insert and the question for its id go through the same connection, since SQLite
        // keeps the last row id per connection.
        SQLite::Database db = Open();
        db.exec("INSERT INTO shop_mech_items (user_id, " + kind +
                "_id, points, cost_currency, cost_amount, expired_at) "
                "VALUES (" +
                Id() + ", " + std::to_string(partId) + ", " + std::to_string(points) + ", 'gold', " +
                std::to_string(cost) + ", '" + At(endsIn) + "')");
        return db.getLastInsertRowid();
    }
    // Takes the lowest id so that repeated calls name the same part. The player must own at least
    // one part of the kind.
    std::int64_t OwnedPart(const std::string& kind) const {
        return *Value("SELECT " + kind + "_id FROM user_has_" + kind + "s WHERE user_id = " + Id() +
                      " ORDER BY " + kind + "_id LIMIT 1");
    }
    // A part the player does not own counts as 0 cards, so a difference can be taken before and
    // after a purchase.
    std::int64_t Cards(const std::string& kind, std::int64_t partId) const {
        return Value("SELECT points FROM user_has_" + kind + "s WHERE user_id = " + Id() + " AND " + kind +
                     "_id = " + std::to_string(partId))
            .value_or(0);
    }
    // Both currencies in one text, such as "7/100" for 7 gems and 100 gold, so one comparison also
    // catches a change in the currency that should stay as it was.
    std::string Balance() const { return *Text("SELECT gems || '/' || gold FROM users WHERE id = " + Id()); }
    void SetBalance(std::int32_t gems, std::int32_t gold) {
        Sql("UPDATE users SET gems = " + std::to_string(gems) + ", gold = " + std::to_string(gold) +
            " WHERE id = " + Id());
    }

    // The passed cost travels in the record as a client would send it; the tests use it to show
    // that the stored price counts. Without an answer the helper gives back a default response,
    // because a fatal assertion cannot be used in a function that returns a value.
    Response<ShopMechItemData> Buy(std::int64_t offerId, std::int32_t passedCost = 0) {
        auto offer = std::make_shared<ShopMechItemData>();
        offer->Id = static_cast<std::int32_t>(offerId);
        offer->CostAmount = passedCost;
        Replies<ShopMechItemData> replies;
        EXPECT_TRUE(Run(service->BuyMechItem(offer, replies.Callback())));
        return replies.received.empty() ? Response<ShopMechItemData>() : replies.Only();
    }
    Response<ServerData> BuyGold(std::shared_ptr<GoldPack> pack) {
        Replies<ServerData> replies;
        EXPECT_TRUE(Run(service->BuyGold(pack, replies.Callback())));
        return replies.received.empty() ? Response<ServerData>() : replies.Only();
    }
    static std::shared_ptr<GoldPack> Pack(std::int32_t cost, std::int32_t amount) {
        return std::make_shared<GoldPack>(cost, amount);
    }

    std::shared_ptr<MyData> guest;
    std::int32_t userId = -1;
};

TEST_F(ShopTest, TheFirstReloadAfterTheTutorialMakesOneFreeAndTwoGoldOffers) {
    // Rank 7: every rarity is open. Cards of the chest kind that sizes each slot at rank 7: free 9,
    // silver 12, gold 23; divided by 3, 5, 7 or 10 by rarity, at gold 10, 100, 1000 or 4000 a card.
    const std::map<std::string, std::int64_t> divisor{
        {"common", 3}, {"rare", 5}, {"epic", 7}, {"legend", 10}};
    const std::map<std::string, std::int64_t> price{
        {"common", 10}, {"rare", 100}, {"epic", 1000}, {"legend", 4000}};
    const std::int64_t slotCards[] = {9, 12, 23};
    // Kinds, parts and rarities are drawn at random, so several seeds are tried and the expected
    // numbers are worked out from the rarity that came up.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        service = NewService(seed);
        WakeUp();
        // The seeds share one database. Without the delete, the set of the seed before would still
        // be running and no new one would be made.
        Sql("DELETE FROM shop_mech_items");
        SetScore(6 * 380);
        OwnOnly("'common', 'rare', 'epic', 'legend'");
        Reload();
        const std::vector<Offer> offers = Offers();
        ASSERT_EQ(offers.size(), 3u);
        for (std::size_t slot = 0; slot < 3; ++slot) {
            const Offer& offer = offers[slot];
            SCOPED_TRACE("slot " + std::to_string(slot) + ": " + offer.Rarity + " " + offer.Kind);
            EXPECT_EQ(offer.ExpiredAt, At(24 * Hour));
            EXPECT_FALSE(offer.Bought);
            // Integer division, with at least one card: an epic in the second slot gives 12 / 7 =
            // 1 card for 1000 gold, and a legend in the last gives 23 / 10 = 2 cards for 8000.
            EXPECT_EQ(offer.Points, std::max<std::int64_t>(1, slotCards[slot] / divisor.at(offer.Rarity)));
            EXPECT_EQ(offer.Cost, slot == 0 ? 0 : offer.Points * price.at(offer.Rarity));
        }
        // The slots differ in the rarities they take: the free one gives commons and rares, the
        // first gold one leaves out legends, and the last one may give a legend.
        EXPECT_THAT(offers[0].Rarity, testing::AnyOf("common", "rare"));
        EXPECT_NE(offers[1].Rarity, "legend");
        // Three different parts.
        EXPECT_FALSE(offers[0].Kind == offers[1].Kind && offers[0].PartId == offers[1].PartId);
        EXPECT_FALSE(offers[1].Kind == offers[2].Kind && offers[1].PartId == offers[2].PartId);
        EXPECT_EQ(player->record->ShopMechItemsData->size(), 3u);
    }
    // There is no fourth slot.
    const DateTime now(clock->now, DateTime::Kind::Utc);
    // Slots count from 0, so 3 is one past the last. The transaction answers with a general code,
    // and the reason is found in the error log.
    EXPECT_EQ(InTransaction([&](SqlCommand& command) { service->SelectItem(command, userId, now, now, 3); }),
              "operation_failed");
    EXPECT_THAT(Lines(Engine::LogType::Error),
                testing::Contains(testing::HasSubstr("Unexpected cost amount")));
}

TEST_F(ShopTest, AnOffersCardsAndPriceFollowItsSlotRarityAndRank) {
    struct Expected {
        std::string rarity;
        std::int64_t points;
        std::int64_t cost;
    };
    struct Case {
        std::string name;
        std::int32_t score;
        std::string owned;
        std::vector<Expected> offers;
    };
    // In the last slot a common at rank 1 gives 8 / 3 = 2 cards at 10 gold, so 20, and a legend at
    // rank 12 gives 35 / 10 = 3 cards at 4000, so 12000. Shorter lists show the empty slots: epics
    // are not given free, which leaves two offers, and legends fit the last slot alone.
    const std::vector<Case> cases{
        {"commons at rank 1", 0, "'common'", {{"common", 1, 0}, {"common", 1, 10}, {"common", 2, 20}}},
        {"commons at rank 2", 380, "'common'", {{"common", 1, 0}, {"common", 1, 10}, {"common", 3, 30}}},
        {"rares at rank 2", 380, "'rare'", {{"rare", 1, 0}, {"rare", 1, 100}, {"rare", 2, 200}}},
        // The shop's rank has no cap: 35 gold-chest cards at rank 12 and beyond.
        {"legends only, at rank 12", 4180, "'legend'", {{"legend", 3, 12000}}},
        {"legends only, at rank 20", 7220, "'legend'", {{"legend", 3, 12000}}},
        // A slot whose rarities the player does not own stays empty.
        {"epics at rank 3", 760, "'epic'", {{"epic", 1, 1000}, {"epic", 2, 2000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql("DELETE FROM shop_mech_items");
        SetScore(c.score);
        // Owning a single rarity takes the chance out of the numbers: whichever part is drawn, its
        // cards and price are the same.
        OwnOnly(c.owned);
        Reload();
        const std::vector<Offer> offers = Offers();
        ASSERT_EQ(offers.size(), c.offers.size());
        for (std::size_t i = 0; i < offers.size(); ++i) {
            EXPECT_EQ(offers[i].Rarity, c.offers[i].rarity);
            EXPECT_EQ(offers[i].Points, c.offers[i].points);
            EXPECT_EQ(offers[i].Cost, c.offers[i].cost);
            // No pilots up to rank 2.
            if (c.score < 760) {
                EXPECT_NE(offers[i].Kind, "pilot");
            }
        }
    }
}

// When there are more offers than slots, the ones inserted first stay, so the order of the inserts
// below decides which ids survive.
TEST_F(ShopTest, TheReloadKeepsOneFreeAndTwoGoldOffersAndDeletesTheRest) {
    const std::int64_t armor = OwnedPart("armor");
    const std::int64_t leg = OwnedPart("leg");
    const std::int64_t firstFree = InsertOffer("armor", armor, 0, 5 * Hour);
    // A second free offer, a third gold one, a negative price and an offer of no part go.
    InsertOffer("leg", leg, 0, 5 * Hour);
    const std::int64_t firstGold = InsertOffer("leg", leg, 10, 5 * Hour);
    const std::int64_t secondGold = InsertOffer("arm", OwnedPart("arm"), 10, 5 * Hour);
    InsertOffer("shield", OwnedPart("shield"), 10, 5 * Hour);
    InsertOffer("cannon", OwnedPart("cannon"), -10, 5 * Hour);
    // Written by hand because InsertOffer always names a part.
    Sql("INSERT INTO shop_mech_items (user_id, points, cost_currency, cost_amount, expired_at) VALUES (" +
        Id() + ", 1, 'gold', 10, '" + At(5 * Hour) + "')");
    // Neither ended a day ago nor ending beyond the next day is current: both stay untouched.
    const std::int64_t ended = InsertOffer("armor", armor, 0, -Hour);
    // A set runs for 24 hours, so an end 25 hours ahead lies outside the current one.
    const std::int64_t later = InsertOffer("armor", armor, 0, 25 * Hour);

    Reload();
    std::vector<std::int64_t> ids;
    for (const Offer& offer : Offers()) {
        ids.push_back(offer.Id);
    }
    // Nothing was added either, because the three places were filled. The two offers outside the
    // current set stay in the table but do not reach the player's record, which holds three.
    EXPECT_THAT(ids, testing::ElementsAre(firstFree, firstGold, secondGold, ended, later));
    ASSERT_EQ(player->record->ShopMechItemsData->size(), 3u);
}

// The free offer and one gold offer are still running. The reload fills the one open place and
// leaves the ended row in the table, which makes four rows.
TEST_F(ShopTest, AGoldOfferThatEndedEarlyIsReplacedByTheRulesOfTheLastSlot) {
    InsertOffer("armor", OwnedPart("armor"), 0, 5 * Hour);
    InsertOffer("leg", OwnedPart("leg"), 10, 5 * Hour);
    InsertOffer("arm", OwnedPart("arm"), 10, -1);
    Reload();
    const std::vector<Offer> offers = Offers();
    ASSERT_EQ(offers.size(), 4u);
    // Commons at rank 1: a gold chest's 8 cards give 2, where the first gold slot's 4 would give 1.
    EXPECT_EQ(offers[3].Points, 2);
    EXPECT_EQ(offers[3].Cost, 20);
    EXPECT_EQ(offers[3].ExpiredAt, At(24 * Hour));
    // It is not for the part already on offer.
    EXPECT_NE(offers[3].Kind, "leg");
}

// With five parts, yesterday's offers may come again and three are made. With the sixth, the parts
// offered yesterday are passed over, which leaves the second armor as the sole candidate and the
// other slots empty.
TEST_F(ShopTest, APlayerWithSixPartsBesidesPilotsDoesNotSeeYesterdaysOffersAgain) {
    // Rank 1: the guest's five starting parts besides the pilot, and a second common armor.
    const std::int64_t starting = OwnedPart("armor");
    // The armor has to be open at rank 1, or it could not be offered to this player at all.
    const std::int64_t second =
        *Value("SELECT id FROM armors WHERE rarity = 'common' AND rank_requirement = 1 AND id != " +
               std::to_string(starting));
    struct Case {
        std::string name;
        bool sixParts;
        std::size_t offers;
    };
    for (const Case& c : std::vector<Case>{{"five parts", false, 3}, {"six parts", true, 1}}) {
        SCOPED_TRACE(c.name);
        // Also takes the second armor away, so each case decides for itself whether the player has
        // it.
        Sql("DELETE FROM shop_mech_items; DELETE FROM user_has_armors WHERE armor_id = " +
            std::to_string(second));
        if (c.sixParts) {
            Sql("INSERT INTO user_has_armors VALUES (" + Id() + ", " + std::to_string(second) + ", 1, 1)");
        }
        // Yesterday's offers, ended an hour ago, for every part but the second armor.
        for (const std::string kind : {"armor", "leg", "shield", "arm", "cannon"}) {
            InsertOffer(kind, kind == "armor" ? starting : OwnedPart(kind), 0, -Hour);
        }
        Reload();
        std::vector<Offer> current;
        for (const Offer& offer : Offers()) {
            // Yesterday's rows are still in the table; the new ones are told apart by their end a
            // full day ahead.
            if (offer.ExpiredAt == At(24 * Hour)) {
                current.push_back(offer);
            }
        }
        ASSERT_EQ(current.size(), c.offers);
        if (c.sixParts) {
            EXPECT_EQ(current[0].Kind, "armor");
            EXPECT_EQ(current[0].PartId, second);
        }
    }
}

TEST_F(ShopTest, BuyingTheFreeOfferCreditsItsCardsOnceAndKeepsItUntilTheSetEnds) {
    Reload();
    const std::vector<Offer> made = Offers();
    ASSERT_EQ(made.size(), 3u);
    const Offer& free = made[0];
    // The counts from before the purchase are kept, because the drawn part may already have cards.
    const std::int64_t cardsBefore = Cards(free.Kind, free.PartId);
    const std::string balance = Balance();

    const Response<ShopMechItemData> reply = Buy(free.Id);
    ASSERT_TRUE(reply.Success()) << reply.HttpErrorCode;
    ASSERT_NE(reply.Result, nullptr);
    EXPECT_EQ(reply.Result->Id, free.Id);
    EXPECT_TRUE(reply.Result->Bought);
    EXPECT_EQ(reply.Result->Points, free.Points);
    EXPECT_EQ(Cards(free.Kind, free.PartId), cardsBefore + free.Points);
    EXPECT_EQ(Balance(), balance);
    // No new free offer while the set lasts; the bought one is still shown.
    clock->Advance(23 * Hour);
    Reload();
    EXPECT_EQ(Offers().size(), 3u);
    ASSERT_EQ(player->record->ShopMechItemsData->size(), 3u);
    EXPECT_TRUE(player->record->ShopMechItemsData->front()->Bought);
    // Buying it again is refused and credits nothing.
    const Response<ShopMechItemData> again = Buy(free.Id);
    EXPECT_EQ(again.HttpErrorCode, "offer_already_bought");
    EXPECT_EQ(Cards(free.Kind, free.PartId), cardsBefore + free.Points);

    // Brings the clock to exactly 24 hours after the set was made, and an offer whose end is now
    // counts as ended. The old three rows stay, so the new free offer is at index 3.
    clock->Advance(Hour);
    Reload();
    const std::vector<Offer> next = Offers();
    ASSERT_EQ(next.size(), 6u);
    EXPECT_FALSE(next[3].Bought);
    EXPECT_EQ(next[3].Cost, 0);
}

TEST_F(ShopTest, AGoldOfferCostsItsStoredPriceWhateverTheRecordPassedSays) {
    Reload();
    // The last slot's offer. For a common at rank 1 that is 2 cards for 20 gold, so a balance of
    // 7/100 becomes 7/80.
    const Offer offer = Offers()[2];
    ASSERT_GT(offer.Cost, 0);
    SetBalance(7, 100);
    // The record claims a price of 0. The stored price is still taken, both in the database and in
    // the player's record.
    ASSERT_TRUE(Buy(offer.Id, 0).Success());
    EXPECT_EQ(Balance(), "7/" + std::to_string(100 - offer.Cost));
    EXPECT_EQ(player->record->Gold, 100 - offer.Cost);
}

TEST_F(ShopTest, AnOfferThatCannotBeBoughtIsRefusedAndNothingChanges) {
    Reload();
    const std::vector<Offer> offers = Offers();
    ASSERT_EQ(offers.size(), 3u);
    const std::int64_t others = InsertOffer("leg", OwnedPart("leg"), 0, 5 * Hour);
    // Moves the offer to a different user id after the insert, since InsertOffer writes for this
    // player.
    Sql("UPDATE shop_mech_items SET user_id = user_id + 100 WHERE id = " + std::to_string(others));
    const std::int64_t ended = InsertOffer("leg", OwnedPart("leg"), 0, -1);
    struct Case {
        std::string name;
        std::int64_t offerId;
        std::int32_t gold;
        std::string code;
    };
    // The last case has one gold too little. Like the others it passes a cost of 0, so the refusal
    // has to come from the stored price.
    const std::vector<Case> cases{{"another player's offer", others, 1000, "offer_not_found"},
                                  {"a missing offer", 99'999, 1000, "offer_not_found"},
                                  {"an offer that ended", ended, 1000, "offer_expired"},
                                  {"a price above the gold", offers[2].Id,
                                   static_cast<std::int32_t>(offers[2].Cost) - 1, "not_enough_gold"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBalance(50, c.gold);
        const std::string before = Balance();
        // An unchanged count shows that a refused purchase does not load a record into the player
        // either.
        const int installs = player->installs;
        const Response<ShopMechItemData> reply = Buy(c.offerId, 0);
        EXPECT_TRUE(reply.HttpError);
        EXPECT_EQ(reply.HttpErrorCode, c.code);
        EXPECT_EQ(Balance(), before);
        EXPECT_EQ(Count("SELECT count(*) FROM shop_mech_items WHERE bought_at IS NOT NULL"), 0);
        EXPECT_EQ(player->installs, installs);
    }
    // A null offer is also answered through the callback, with a code of its own, and does not end
    // the task with an error.
    Replies<ShopMechItemData> none;
    ASSERT_TRUE(Run(service->BuyMechItem(nullptr, none.Callback())));
    EXPECT_EQ(none.Only().HttpErrorCode, "bad_request");
}

TEST_F(ShopTest, BuyGoldExchangesGemsForGoldWhenTheGemsCoverIt) {
    struct Case {
        std::string name;
        std::int32_t gems;
        std::shared_ptr<GoldPack> pack;
        std::string code;
        std::string after;
    };
    // 60 gems are just enough and leave 0, with 100 + 1000 = 1100 gold; one gem fewer is refused.
    // Negative packs are refused as bad requests even where the balance would cover them, since a
    // negative cost would add gems and a negative amount would take gold.
    const std::vector<Case> cases{
        {"1000 gold for 60 gems", 60, Pack(60, 1000), "", "0/1100"},
        {"with 59 gems", 59, Pack(60, 1000), "not_enough_gems", "59/100"},
        {"a pack of a negative cost", 59, Pack(-60, 1000), "bad_request", "59/100"},
        {"a pack of a negative amount", 500, Pack(60, -1000), "bad_request", "500/100"},
        {"no pack", 500, nullptr, "bad_request", "500/100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBalance(c.gems, 100);
        const Response<ServerData> reply = BuyGold(c.pack);
        EXPECT_EQ(reply.Success(), c.code.empty());
        EXPECT_EQ(reply.HttpErrorCode, c.code);
        EXPECT_EQ(reply.Result != nullptr, c.code.empty());
        EXPECT_EQ(Balance(), c.after);
    }
    // The first case put 1100 into the record. The later ones reset the balance in the database
    // alone and were refused, so the record in memory still holds that value.
    EXPECT_EQ(player->record->Gold, 1100);
}

TEST_F(ShopTest, RefreshShopEndsTheOffersAndMakesTheShopChestsAvailable) {
    Reload();
    const std::vector<Offer> old = Offers();
    ASSERT_EQ(old.size(), 3u);
    // A cost above 0 marks the shop's chests. Their ready time is pushed 20 hours ahead so that
    // finding them ready afterwards can be put down to the refresh.
    Sql("UPDATE chests SET ready_at = '" + At(20 * Hour) + "' WHERE cost_amount > 0");
    ASSERT_EQ(Count("SELECT count(*) FROM chests WHERE cost_amount > 0 AND opened_at IS NULL"), 2);

    ASSERT_TRUE(Run(service->RefreshShop()));
    EXPECT_EQ(Count("SELECT count(*) FROM chests WHERE cost_amount > 0 AND ready_at = '" + At(0) + "'"), 2);
    const std::vector<Offer> offers = Offers();
    ASSERT_EQ(offers.size(), 6u);
    // The old offers are ended at the present moment and kept as rows, and a new set with a full
    // day follows them.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(offers[i].ExpiredAt, At(0));
        EXPECT_EQ(offers[i + 3].ExpiredAt, At(24 * Hour));
    }
    ASSERT_EQ(player->record->ShopMechItemsData->size(), 3u);
    // The player's record starts with the new free offer, so the ended set is no longer shown.
    EXPECT_EQ(player->record->ShopMechItemsData->front()->Id, offers[3].Id);
    EXPECT_TRUE(player->record->ShopChestData1->Ready());
}

}  // namespace
}  // namespace Velmor::Testing
