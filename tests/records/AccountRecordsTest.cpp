/*
 * Checks the chest, shop offer, account and donation records against fixed inputs. The chest tests
 * share a fixture that installs a frozen clock, so a time left can be compared to the second.
 * Records get their data from JSON or from direct field writes, are then asked for derived values,
 * and in some tests go through a write and read of the stored form. The offer and donation tests
 * install a holder as the current account and change the balance or rank through it, since those
 * answers depend on that account and not just on the record asked.
 */
#include <gtest/gtest.h>

#include "records/ChatMessageData.h"
#include "records/MyData.h"
#include "tests/records/RecordTestSupport.h"

using namespace Velmor;
using Velmor::Test::FixedClock;
using Velmor::Test::Make;

namespace {

// Kept as a 64-bit value so that tick products such as 10,800 seconds are computed in 64 bits.
constexpr std::int64_t Second = DateTime::TicksPerSecond;
// One million seconds after the Unix epoch. The expected times below are offsets from this moment.
const DateTime Now(DateTime::UnixEpochTicks + 1'000'000 * Second, DateTime::Kind::Utc);

// GoogleTest builds a new fixture object for each test, so the clock exists before SetUp hands it
// to RecordServices. TearDown resets the services because they are reached through static calls
// and would otherwise carry the frozen clock into later tests.
class ChestTest : public ::testing::Test {
protected:
    void SetUp() override { RecordServices::SetClock(clock); }
    void TearDown() override { RecordServices::Reset(); }
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(Now);
};

TEST_F(ChestTest, ReadyAtAndCost) {
    const auto chest = Make<ChestData>(R"({"kind":"Gold","seconds_left":100,"cost_currency":"gems"})");
    // Filling adds two seconds to the server's figure: 100 seconds left puts ReadyAt 102 seconds
    // ahead. With the clock frozen, SecondsLeft gives back the same 102.
    EXPECT_EQ(chest->ReadyAt.Ticks, Now.Ticks + 102 * Second);
    EXPECT_EQ(chest->SecondsLeft(), 102);
    EXPECT_EQ(chest->CostCurrency, Currency::Gems);
    struct Case {
        std::int64_t seconds;
        std::int32_t cost;
    };
    // The cases fit one unit of cost per started 600 seconds: 600 costs 1, 601 already costs 2. A
    // time that is due or past costs nothing, never a negative amount.
    for (const Case c : {Case{1, 1}, Case{600, 1}, Case{601, 2}, Case{0, 0}, Case{-5, 0}}) {
        // Moving ReadyAt alone changes the price, so the cost follows the clock and not the
        // seconds_left that came with the JSON.
        chest->ReadyAt = DateTime(Now.Ticks + c.seconds * Second);
        EXPECT_EQ(chest->OpenNowCost(), c.cost) << c.seconds;
    }
    // A default DateTime lies so far before Now that the difference in seconds does not fit 32
    // bits. The result must stop at INT32_MIN; a plain narrowing could wrap to a positive number
    // and show a waiting chest.
    chest->ReadyAt = DateTime();
    EXPECT_EQ(chest->SecondsLeft(), INT32_MIN);
}

TEST_F(ChestTest, States) {
    ChestData chest;
    chest.Kind = ChestKind::Silver;
    chest.Delay = 10'800;
    // One second more than Delay marks a timer that has not been started. The chest then reads as
    // locked even though ReadyAt is in the future.
    chest.secondsLeft = chest.Delay + 1;
    chest.ReadyAt = DateTime(Now.Ticks + 50 * Second);
    EXPECT_TRUE(chest.Locked());
    EXPECT_FALSE(chest.Unlocking());
    EXPECT_FALSE(chest.Ready());
    // With secondsLeft inside the delay, the same ReadyAt now means that the timer is running.
    chest.secondsLeft = 50;
    EXPECT_TRUE(chest.Unlocking());
    // Once ReadyAt has passed the chest is ready, although secondsLeft still holds 50.
    chest.ReadyAt = DateTime(Now.Ticks - Second);
    EXPECT_TRUE(chest.Ready());
    // A negative cost makes the chest ready by itself: ReadyAt goes back to 50 seconds ahead in
    // the next step and does not hold it closed.
    chest.CostAmount = -1;
    chest.ReadyAt = DateTime(Now.Ticks + 50 * Second);
    EXPECT_TRUE(chest.Ready());

    // A crown chest opens by battles won and not by a timer: 3 of 7 keeps it locked, 7 of 7 makes
    // it ready without ReadyAt being set.
    ChestData crown;
    crown.Kind = ChestKind::Crown;
    crown.BattlesWon = 3;
    crown.MaxBattlesWon = 7;
    EXPECT_TRUE(crown.Locked());
    crown.BattlesWon = 7;
    EXPECT_TRUE(crown.Ready());
}

TEST_F(ChestTest, AdsPerChestByKind) {
    // One chest serves all four kinds, so the number must be worked out from Kind on each call and
    // not kept from the first.
    ChestData chest;
    for (const auto& [kind, ads] : {std::pair{ChestKind::Gold, 8}, std::pair{ChestKind::Silver, 4},
                                    std::pair{ChestKind::Wood, 0}, std::pair{ChestKind::Crown, 0}}) {
        chest.Kind = kind;
        EXPECT_EQ(chest.AdsPerChest(), ads);
    }
}

TEST_F(ChestTest, FillFailures) {
    ChestData chest;
    // In order: no kind, a kind in the wrong case, no currency, a null gold_range and a rarity key
    // in the wrong case. Leaving gold_range out is accepted elsewhere in these tests, but an
    // explicit null is not.
    for (const char* text :
         {R"({"cost_currency":"Gold"})", R"({"kind":"gold","cost_currency":"Gold"})", R"({"kind":"Gold"})",
          R"({"kind":"Gold","cost_currency":"Gold","gold_range":null})",
          R"({"kind":"Gold","cost_currency":"Gold","guaranteed_cards_count":{"rare":1}})"}) {
        EXPECT_FALSE(RecordFill::Fill(chest, text)) << text;
    }
    // The record that just refused five texts takes a good one, so a failed fill must not leave it
    // unusable. The two numbers of gold_range become the minimum and maximum, and an empty pilot
    // object still counts as an item.
    ASSERT_TRUE(RecordFill::Fill(
        chest,
        R"({"kind":"Gold","cost_currency":"Gold","gold_range":[5,9],"guaranteed_cards_count":{"Rare":2},"pilots":[{},{}]})"));
    EXPECT_EQ(chest.GoldMin, 5);
    EXPECT_EQ(chest.GoldMax, 9);
    EXPECT_EQ(chest.GuaranteedCardsCount->at(ItemRarity::Rare), 2);
    EXPECT_EQ(chest.ItemsData().size(), 2u);
}

TEST_F(ChestTest, ItemsDataOrderAndCache) {
    ChestData chest;
    auto entry = [](ItemRarity rarity, int points) {
        auto e = std::make_shared<ChestArmData>();
        e->ItemData = std::make_shared<ArmData>();
        e->ItemData->Rarity = rarity;
        e->Points = points;
        return e;
    };
    // The rare pilot goes in first and the arms are listed as 20 then 10, so neither the order of
    // the lists nor the order inside one gives the expected result.
    chest.PilotsData.emplace();
    chest.PilotsData->push_back(std::make_shared<ChestPilotData>());
    chest.PilotsData->front()->ItemData = std::make_shared<PilotData>();
    chest.PilotsData->front()->ItemData->Rarity = ItemRarity::Rare;
    chest.ArmsData = std::vector<std::shared_ptr<ChestArmData>>{entry(ItemRarity::Common, 20),
                                                                entry(ItemRarity::Common, 10)};
    // The merged list puts the common arms first, by rising points, and the rare pilot last.
    const auto& items = chest.ItemsData();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->Points, 10);
    EXPECT_EQ(items[1]->Points, 20);
    EXPECT_EQ(items[2]->ItemData->Rarity, ItemRarity::Rare);
    // The merged list is built on the first call and kept. Emptying a source list afterwards
    // changes neither its address nor its three entries, so the source lists have to be complete
    // before ItemsData is first called.
    chest.ArmsData->clear();
    EXPECT_EQ(&chest.ItemsData(), &items);
    EXPECT_EQ(items.size(), 3u);
}

TEST_F(ChestTest, TaggedRoundTrip) {
    ChestData chest;
    chest.Kind = ChestKind::Silver;
    chest.Delay = 10'800;
    // The ran-out marker wins over ReadyAt when the chest is stored: the 500 seconds still ahead
    // are dropped and the copy comes back with a default DateTime.
    chest.secondsLeft = ChestData::TimerRanOut;
    chest.ReadyAt = DateTime(Now.Ticks + 500 * Second);
    chest.CostAmount = 3;
    chest.CostCurrency = Currency::Gems;
    auto copy = Velmor::Test::RoundTrip(chest);
    EXPECT_EQ(copy->ReadyAt, DateTime());
    EXPECT_EQ(copy->Delay, 10'800);
    EXPECT_EQ(copy->CostCurrency, Currency::Gems);
    copy->CostAmount = 0;
    EXPECT_TRUE(copy->Ready());

    // A not-started timer with a delay other than the table's stays locked after a save.
    chest.Delay = 60;
    // 61 is the delay of 60 plus one, the not-started mark again.
    chest.secondsLeft = 61;
    chest.CostAmount = 0;
    EXPECT_TRUE(Velmor::Test::RoundTrip(chest)->Locked());

    // 30 lies within the delay of 60, so the timer counts as running and its ReadyAt must come
    // back unchanged.
    chest.secondsLeft = 30;
    EXPECT_EQ(Velmor::Test::RoundTrip(chest)->ReadyAt, chest.ReadyAt);
}

TEST(AccountRecordsTest, ShopOfferRoundTripAndCanBuy) {
    Velmor::Test::ServicesGuard guard;
    ShopMechItemData offer;
    offer.ItemKind = ItemKind::Cannon;
    offer.ItemData = std::make_shared<CannonData>();
    offer.ItemData->Id = 4;
    offer.Bought = true;
    offer.CostAmount = 10;
    offer.CostCurrency = Currency::Gems;
    const auto copy = Velmor::Test::RoundTrip(offer);
    // The item is held through a base pointer, so the read has to choose the class from the stored
    // ItemKind. The cast proves that a real CannonData was made.
    ASSERT_NE(dynamic_cast<CannonData*>(copy->ItemData.get()), nullptr);
    EXPECT_EQ(copy->ItemData->Id, 4);
    EXPECT_TRUE(copy->Bought);

    // With the kind forced to 7 and the cannon still attached, the write goes through but no item
    // comes back. Code that reads stored offers must therefore expect a null ItemData.
    offer.ItemKind = static_cast<ItemKind>(7);
    EXPECT_EQ(Velmor::Test::RoundTrip(offer)->ItemData, nullptr);

    // Current() hands out a const view, while the test keeps the mutable pointer in the same
    // holder. Later changes to the balance are seen by CanBuy without installing the account
    // again.
    struct Holder : ICurrentAccount {
        std::shared_ptr<const MyData> Current() const override { return account; }
        std::shared_ptr<MyData> account = std::make_shared<MyData>();
    };
    auto holder = std::make_shared<Holder>();
    holder->account->Gems = 9;
    holder->account->Gold = 100;
    RecordServices::SetCurrentAccount(holder);
    // 9 gems do not cover a cost of 10, while exactly 10 do. Bought is still true here, so CanBuy
    // answers for the balance alone.
    EXPECT_FALSE(offer.CanBuy());
    holder->account->Gems = 10;
    EXPECT_TRUE(offer.CanBuy());
    offer.CostCurrency = Currency::Gold;
    EXPECT_TRUE(offer.CanBuy());
}

TEST(AccountRecordsTest, AccountFillKeepsAbsentListsAndRoundTrips) {
    auto account = std::make_shared<MyData>();
    ASSERT_TRUE(RecordFill::Fill(*account, R"({"gems":3,"token":"t","debug":"false","pilots":[{"id":1}],
        "crown_chest":{"kind":"Crown","cost_currency":"gold"},"clan_member_invites":[{"id":1,"state":"accepted"}]})"));
    ASSERT_TRUE(account->PilotsData);
    EXPECT_EQ(account->PilotsData->size(), 1u);
    EXPECT_FALSE(account->Debug);
    ASSERT_EQ(account->ClanMemberInvitesList.size(), 1u);
    // The invitation's JSON names no user; the fill links it to the account that holds it.
    EXPECT_EQ(account->ClanMemberInvitesList[0]->User.Get(), account.get());
    // A key left out keeps the list from the earlier reply, while an empty array, as in the next
    // fill, replaces it with an empty list.
    ASSERT_TRUE(RecordFill::Fill(*account, R"({"gems":4})"));
    EXPECT_EQ(account->PilotsData->size(), 1u);
    ASSERT_TRUE(RecordFill::Fill(*account, R"({"pilots":[]})"));
    EXPECT_TRUE(account->PilotsData->empty());

    // Writing refuses an account whose item lists are not all set. Here just the pilots were ever
    // filled, and an empty list counts as set.
    EXPECT_THROW(Velmor::Test::Write(*account), std::invalid_argument);
    MyData stored;
    const std::vector<std::uint8_t> empty{32, 0, 0, 0};
    ASSERT_TRUE(RecordFill::Read(stored, empty));
    // Reading a block without entries gives lists that are set but empty, and chests that are
    // null.
    EXPECT_TRUE(stored.ArmsData && stored.ArmsData->empty());
    EXPECT_EQ(stored.CrownChestData, nullptr);
    MyData full;
    full.PilotsData.emplace();
    full.ArmorsData.emplace();
    full.LegsData.emplace();
    full.ShieldsData.emplace();
    full.CannonsData.emplace();
    full.SlotChestsData.emplace();
    // The seventh list comes from the read above, which completes the set that the write demands.
    full.ArmsData = std::move(stored.ArmsData);
    MyData& stored2 = full;
    stored2.Gems = 7;
    stored2.Token = "tok";
    stored2.FreeChestData = std::make_unique<ChestData>();
    stored2.FreeChestData->Kind = ChestKind::Free;
    stored2.ArmsData->push_back(std::make_unique<ArmData>());
    const auto copy = Velmor::Test::RoundTrip(stored2);
    EXPECT_EQ(copy->Gems, 7);
    EXPECT_EQ(copy->Token, "tok");
    ASSERT_NE(copy->FreeChestData, nullptr);
    EXPECT_EQ(copy->FreeChestData->Kind, ChestKind::Free);
    EXPECT_EQ(copy->ArmsData->size(), 1u);
    EXPECT_EQ(copy->CrownChestData, nullptr);
}

TEST(AccountRecordsTest, Donations) {
    Velmor::Test::ServicesGuard guard;
    struct Holder : ICurrentAccount {
        std::shared_ptr<const MyData> Current() const override { return account; }
        std::shared_ptr<MyData> account = std::make_shared<MyData>();
    };
    auto holder = std::make_shared<Holder>();
    RecordServices::SetCurrentAccount(holder);
    // This account is not the installed one. DonationsPerDay is asked of it but follows the rank
    // of the holder's account, going from 75 to 175 when only that rank changes.
    MyData me;
    ChatMessageData message;
    message.RequestedItemData = std::make_unique<ArmData>();
    holder->account->Rank = 0;  // below the table: reads rank 1
    EXPECT_EQ(me.DonationsPerDay(), 75);
    holder->account->Rank = 5;
    EXPECT_EQ(me.DonationsPerDay(), 175);
    // The limit per request depends on the rarity of the requested item: 3 for the arm as
    // constructed, 1 once it is rare.
    EXPECT_EQ(me.DonationsPerRequest(message), 3);
    message.RequestedItemData->Rarity = ItemRarity::Rare;
    EXPECT_EQ(me.DonationsPerRequest(message), 1);

    message.RequestedItemData->Id = 6;
    me.ArmsData.emplace();
    // The lookup goes by Id through this account's own list. An empty list gives null, and a match
    // gives a pointer to the account's item, not to the one in the message, so it must not be used
    // after the list lets that item go.
    EXPECT_EQ(me.GetRequestedItemData(message), nullptr);
    me.ArmsData->push_back(std::make_unique<ArmData>());
    me.ArmsData->back()->Id = 6;
    EXPECT_EQ(me.GetRequestedItemData(message), me.ArmsData->back().get());
}

}  // namespace
