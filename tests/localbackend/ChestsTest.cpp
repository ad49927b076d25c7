/*
 * Follows chests from the win that brings them through their timers to their opening, and checks
 * the shop chests that take turns on sale. Rows are made with Win() or Insert(), changed through
 * the service or StubDataService, and read back with SQL or from the player's reloaded record.
 * Times are offsets in seconds from the test clock, written with At(), so a test moves the clock
 * instead of waiting. The ShopChestRotation tests work on a rotation value passed from call to
 * call and need no database.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "backend/SaveManager.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/StubLocalExtensions.h"
#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

// In seconds, the unit that At() and the clock's Advance() are given here.
constexpr double Hour = 3600;

// Chests as battles, reloads and the chest buttons make and change them, on a guest of the shipped
// database.
class ChestsTest : public LocalBackendFixture {
protected:
    ChestsTest() {
        WakeUp();
        guest = CreateGuest();
        userId = guest ? guest->Id : -1;
    }

    std::string Id() const { return std::to_string(userId); }
    // Adds a chest for the guest and returns its id. The two lists must match in order, and text
    // values must arrive already quoted. The id is read on the connection that did the insert,
    // since SQLite keeps the last row id per connection.
    std::int32_t Insert(const std::string& columns, const std::string& values) {
        SQLite::Database db = Open();
        db.exec("INSERT INTO chests (user_id, " + columns + ") VALUES (" + Id() + ", " + values + ")");
        return static_cast<std::int32_t>(db.getLastInsertRowid());
    }
    void EndTutorial() { Sql("UPDATE users SET is_in_tutorial = 0 WHERE id = " + Id()); }
    // Frees the chest's slot by setting the time alone. It does not go through OpenChest(), so no
    // follow-up chest is made.
    void MarkOpened(std::int32_t chestId) {
        Sql("UPDATE chests SET opened_at = '" + At(0) + "' WHERE id = " + std::to_string(chestId));
    }

    // What a won battle brings the guest: the slot chest's id, or -1.
    std::int32_t Win() {
        // -2 is neither a chest id nor the -1 for "no chest", so a transaction that never assigned
        // it can be told apart.
        std::int32_t chestId = -2;
        EXPECT_EQ(InTransaction([&](SqlCommand& command) {
                      chestId = StubDataService::GenerateWinnerChests(command, userId);
                  }),
                  std::nullopt);
        return chestId;
    }

    Response<ChestData> StartUnlock(std::int32_t chestId) {
        Replies<ChestData> replies;
        EXPECT_TRUE(Run(service->StartUnlockChest(Chest(chestId), replies.Callback())));
        return replies.received.empty() ? Response<ChestData>() : replies.Only();
    }
    std::shared_ptr<MyData> guest;
    std::int32_t userId = -1;
};

// The first two wins leave the tutorial running and bring nothing but a wooden chest. The third
// also clears the tutorial flag and adds one free and one crown chest, which is why the counts
// change at win index 2.
TEST_F(ChestsTest, ThreeTutorialWinsFillTheSlotsWithWoodAndEndTheTutorial) {
    for (std::int32_t win = 0; win < 3; ++win) {
        SCOPED_TRACE("win " + std::to_string(win + 1));
        const std::int32_t chestId = Win();
        const std::string chest = " FROM chests WHERE id = " + std::to_string(chestId);
        EXPECT_EQ(Text("SELECT kind" + chest), "wood");
        EXPECT_EQ(Value("SELECT slot" + chest), win);
        // Locked until the player starts its timer.
        EXPECT_EQ(Text("SELECT ready_at" + chest), std::nullopt);
        EXPECT_EQ(Value("SELECT is_in_tutorial FROM users WHERE id = " + Id()), win < 2 ? 1 : 0);
        EXPECT_EQ(Count("SELECT count(*) FROM chests WHERE kind IN ('free', 'crown')"), win < 2 ? 0 : 2);
    }
    // The battle that ends the tutorial brings the first free chest, ready at once, and the first
    // crown chest with that win counted and no cool-down.
    EXPECT_EQ(Text("SELECT ready_at FROM chests WHERE kind = 'free'"), At(0));
    EXPECT_EQ(Text("SELECT ready_at FROM chests WHERE kind = 'crown'"), At(0));
    EXPECT_EQ(Value("SELECT battles_won FROM chests WHERE kind = 'crown'"), 1);

    // The wins wrote to the database through StubDataService, so the record in memory has to be
    // reloaded before it can show them.
    Reload();
    const auto& record = player->record;
    ASSERT_EQ(record->SlotChestsData->size(), 3u);
    for (const auto& chest : *record->SlotChestsData) {
        EXPECT_EQ(chest->Kind, ChestKind::Wood);
        EXPECT_TRUE(chest->Locked());
    }
    ASSERT_NE(record->FreeChestData, nullptr);
    EXPECT_TRUE(record->FreeChestData->Ready());
    ASSERT_NE(record->CrownChestData, nullptr);
    EXPECT_EQ(record->CrownChestData->BattlesWon, 1);
    // Its cool-down is over, but with one win of the seven it needs the chest still counts as
    // locked.
    EXPECT_TRUE(record->CrownChestData->Locked());
}

// The three tutorial chests are opened at once to free their slots and must not move the cycle:
// the first chest after them is the first of the list.
TEST_F(ChestsTest, SlotChestsAfterTheTutorialFollowTheCycleAndWrapAfterTwenty) {
    for (int win = 0; win < 3; ++win) {
        MarkOpened(Win());
    }
    // S: silver, G: gold; the tutorial's wooden chests do not count.
    const std::string expected = "SSGSSSSGSSGSSSGSSSSGS";
    std::string kinds;
    for (std::size_t win = 0; win < expected.size(); ++win) {
        const std::int32_t chestId = Win();
        const auto kind = Text("SELECT kind FROM chests WHERE id = " + std::to_string(chestId));
        kinds += kind == "silver" ? 'S' : kind == "gold" ? 'G' : '?';
        // There are three slots, so without opening each chest the fourth win of this loop would
        // bring none.
        MarkOpened(chestId);
    }
    EXPECT_EQ(kinds, expected);
    std::int32_t all = 0;
    std::int32_t withoutWood = 0;
    ASSERT_EQ(InTransaction([&](SqlCommand& command) {
                  // Opened chests still count, which is how the cycle knows its place: 3 wooden
                  // and 21 later ones make 24. The kind given as the third argument is left out,
                  // which gives 21. The free and crown chests are in neither number.
                  all = StubDataService::UserSlotChestCount(command, userId);
                  withoutWood = StubDataService::UserSlotChestCount(command, userId, ChestKind::Wood);
              }),
              std::nullopt);
    EXPECT_EQ(all, 24);
    EXPECT_EQ(withoutWood, 21);
}

TEST_F(ChestsTest, FullSlotsTakeNoChestAndAnOpenedSlotIsFilledFirst) {
    EndTutorial();
    for (std::int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(Value("SELECT slot FROM chests WHERE id = " + std::to_string(Win())), slot);
    }
    // With slots 0, 1 and 2 taken the win is still valid, but it brings no slot chest and returns
    // -1.
    EXPECT_EQ(Win(), -1);
    EXPECT_EQ(Count("SELECT count(*) FROM chests WHERE slot >= 0"), 3);

    MarkOpened(static_cast<std::int32_t>(*Value("SELECT id FROM chests WHERE slot = 1")));
    // The new chest takes the gap in slot 1. The slot is chosen by what is free, not by counting
    // upwards.
    EXPECT_EQ(Value("SELECT slot FROM chests WHERE id = " + std::to_string(Win())), 1);
    EXPECT_EQ(Win(), -1);
}

// A win counts when the cool-down has passed and the chest has fewer than seven. So 3 stays 3 with
// an hour to go, 3 becomes 4 one second after the cool-down, and 7 stays 7.
TEST_F(ChestsTest, ACrownChestCountsWinsOnlyAfterItsCoolDownAndUpToSeven) {
    EndTutorial();
    struct Case {
        std::string name;
        double readyIn;
        std::int64_t before;
        std::int64_t after;
    };
    const std::vector<Case> cases{{"during the cool-down", Hour, 3, 3},
                                  {"after the cool-down", -1, 3, 4},
                                  {"the seventh win", -1, 6, 7},
                                  {"a full chest", -Hour, 7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t crown = Insert(
            "kind, battles_won, ready_at, created_at",
            "'crown', " + std::to_string(c.before) + ", '" + At(c.readyIn) + "', '" + At(-2 * Hour) + "'");
        ASSERT_EQ(InTransaction([&](SqlCommand& command) {
                      StubDataService::GenerateOrUpdateCrownChestIfPossible(command, userId, 1);
                  }),
                  std::nullopt);
        EXPECT_EQ(Value("SELECT battles_won FROM chests WHERE id = " + std::to_string(crown)), c.after);
        // A full chest does not lead to a second one: the next crown chest comes when this one is
        // opened.
        EXPECT_EQ(Count("SELECT count(*) FROM chests WHERE kind = 'crown'"), 1);
        Sql("DELETE FROM chests");
    }
}

// The next chest is ready 24 hours after the opened one was made, not after it was opened, so a
// late opening costs no time.
TEST_F(ChestsTest, OpeningACrownChestStartsTheNextCoolDownFromWhenItWasMade) {
    EndTutorial();
    struct Case {
        std::string name;
        double madeAgo;
        double nextReadyIn;
        std::int64_t winsAfterAWin;
    };
    // Made 30 hours ago gives -30 + 24 = -6 hours, already past, so the next win counts. Made 10
    // hours ago gives 14 hours still to wait, and the win is lost. Made 100 hours ago would give
    // -76, but the time is held at 24 hours before now.
    const std::vector<Case> cases{{"made 30 hours ago", 30 * Hour, -6 * Hour, 1},
                                  {"made 10 hours ago", 10 * Hour, 14 * Hour, 0},
                                  {"made days ago", 100 * Hour, -24 * Hour, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t crown = Insert("kind, battles_won, ready_at, created_at",
                                          "'crown', 7, '" + At(-Hour) + "', '" + At(-c.madeAgo) + "'");
        ASSERT_TRUE(OpenChest(crown).Success());
        // The opened chest stays in the table, so the new one is picked out by its missing opening
        // time.
        const std::string next = " FROM chests WHERE kind = 'crown' AND opened_at IS NULL";
        EXPECT_EQ(Value("SELECT battles_won" + next), 0);
        EXPECT_EQ(Text("SELECT ready_at" + next), At(c.nextReadyIn));
        Win();
        EXPECT_EQ(Value("SELECT battles_won" + next), c.winsAfterAWin);
        Sql("DELETE FROM chests");
    }
}

TEST_F(ChestsTest, TheFirstFreeChestIsReadyAtOnceAndEachNextOneFourHoursAfterTheLastOpening) {
    EndTutorial();
    // The first win after the tutorial is what makes the free chest; ending the tutorial by a
    // direct update does not.
    Win();
    const std::string closed = " FROM chests WHERE kind = 'free' AND opened_at IS NULL";
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening + 1));
        EXPECT_EQ(Count("SELECT count(*)" + closed), 1);
        const auto free = static_cast<std::int32_t>(*Value("SELECT id" + closed));
        // The first is ready at once, the next once the clock has moved on by its four hours.
        EXPECT_EQ(Text("SELECT ready_at" + closed), At(0));
        ASSERT_TRUE(OpenChest(free).Success());
        EXPECT_EQ(Text("SELECT ready_at" + closed), At(4 * Hour));
        // A battle won meanwhile makes no second free chest.
        Win();
        EXPECT_EQ(Count("SELECT count(*)" + closed), 1);
        // The stored ready time does not change. Moving the clock makes the At(4 * Hour) just
        // checked the At(0) that the next round expects.
        clock->Advance(4 * Hour);
    }
}

TEST(ShopChestRotation, AnUnboughtChestGivesWayAfterTwoDaysThenEveryDay) {
    // A fixed moment, so the results do not depend on the day the test runs.
    const DateTime start(DateTime::FromUnixMilliseconds(1'709'294'400'000).Ticks, DateTime::Kind::Local);
    const auto after = [&](double hours) {
        // The offset is cut to whole seconds before it becomes ticks.
        return DateTime(start.Ticks + static_cast<std::int64_t>(hours * Hour) * DateTime::TicksPerSecond,
                        DateTime::Kind::Local);
    };
    struct Step {
        double hours;
        std::int32_t index;
        ChestKind kind;
    };
    // Passed to each call below and changed by it, so the steps build on each other and must stay
    // in order of time.
    StubDataService::ShopChestRotation rotation{1, start};
    // A turn comes when two days have passed since LastOpen, and it sets LastOpen to one day
    // before the present. At hour 48 it becomes 24, so the next turn is due at 72 and the one
    // after at 96. At hour 264 one turn is made, not several, and LastOpen becomes 240. That makes
    // the next turn due at 288, so hour 287 still shows index 5.
    for (const Step& step : std::vector<Step>{{47.9, 1, ChestKind::Gold},
                                              {48, 2, ChestKind::Silver},
                                              {71.9, 2, ChestKind::Silver},
                                              {72, 3, ChestKind::Gold},
                                              {96, 4, ChestKind::Silver},
                                              // A week away moves it by one turn only.
                                              {264, 5, ChestKind::Gold},
                                              {287, 5, ChestKind::Gold}}) {
        SCOPED_TRACE(std::to_string(step.hours) + " hours");
        EXPECT_EQ(StubDataService::GetShopChestKind(1, 1, rotation, after(step.hours)), step.kind);
        EXPECT_EQ(rotation.Index, step.index);
    }
    EXPECT_EQ(rotation.LastOpen, after(264 - 24));

    // The clock went back ten days: the chest waits two days from the clock's new present.
    StubDataService::ShopChestRotation back{1, after(240)};
    EXPECT_EQ(StubDataService::GetShopChestKind(1, 1, back, after(0)), ChestKind::Gold);
    // LastOpen is pulled back from hour 240 to 0. Otherwise the chest would stay on sale until
    // hour 288.
    EXPECT_EQ(back.LastOpen, after(0));
    StubDataService::GetShopChestKind(1, 1, back, after(47));
    EXPECT_EQ(back.Index, 1);
    StubDataService::GetShopChestKind(1, 1, back, after(48));
    EXPECT_EQ(back.Index, 2);
}

TEST(ShopChestRotation, TheSecondShopChestOffersEpicAndLegendChestsByRank) {
    const DateTime now(DateTime::FromUnixMilliseconds(1'709'294'400'000).Ticks, DateTime::Kind::Local);
    // Spells out twelve turns by the first letter of each kind. Every rotation starts with
    // LastOpen at the present, so no turn falls due and the kind belongs to the index given.
    const auto turns = [&](std::int32_t shopChest, std::int32_t rank) {
        std::string kinds;
        for (std::int32_t index = 0; index < 12; ++index) {
            StubDataService::ShopChestRotation rotation{index, now};
            kinds += EnumName(StubDataService::GetShopChestKind(shopChest, rank, rotation, now)).front();
        }
        return kinds;
    };
    // The first shop chest alternates whatever the rank. The second swaps in an epic chest at
    // every sixth place from rank 3 on, and from rank 4 the twelfth place becomes a legend chest.
    EXPECT_EQ(turns(1, 1), "SGSGSGSGSGSG");
    EXPECT_EQ(turns(1, 12), "SGSGSGSGSGSG");
    EXPECT_EQ(turns(2, 1), "CPCPCPCPCPCP");
    EXPECT_EQ(turns(2, 2), "CPCPCPCPCPCP");
    EXPECT_EQ(turns(2, 3), "CPCPCECPCPCE");
    EXPECT_EQ(turns(2, 4), "CPCPCECPCPCL");
    EXPECT_EQ(turns(2, 12), "CPCPCECPCPCL");
    // A damaged save's index still names a kind of the list.
    StubDataService::ShopChestRotation negative{-1, now};
    // Index -1 wraps round to the last entry of the list, the legend chest in the twelfth place.
    EXPECT_EQ(StubDataService::GetShopChestKind(2, 4, negative, now), ChestKind::Legend);
    // The earliest time makes this rotation overdue, so the index has to move on from the largest
    // value it can hold. It must come out positive instead of overflowing.
    StubDataService::ShopChestRotation huge{std::numeric_limits<std::int32_t>::max(), DateTime()};
    StubDataService::GetShopChestKind(2, 4, huge, now);
    EXPECT_GT(huge.Index, 0);
}

TEST_F(ChestsTest, TheReloadMakesTheShopChestOnSaleAndKeepsAnUnboughtOneForItsNextTurn) {
    // During the tutorial a reload makes no shop chest.
    Reload();
    EXPECT_EQ(player->record->ShopChestData1, nullptr);
    EXPECT_EQ(Count("SELECT count(*) FROM chests"), 0);

    EndTutorial();
    Reload();
    // A save game without a rotation has waited since the earliest time: it moves on at once.
    ASSERT_NE(player->record->ShopChestData1, nullptr);
    ASSERT_NE(player->record->ShopChestData2, nullptr);
    const ChestData& first = *player->record->ShopChestData1;
    EXPECT_EQ(first.Kind, ChestKind::Silver);
    EXPECT_EQ(first.CostAmount, 20);
    EXPECT_EQ(first.CostCurrency, Currency::Gems);
    // The first shop chest of each group can be bought at once.
    EXPECT_TRUE(first.Ready());
    EXPECT_EQ(player->record->ShopChestData2->Kind, ChestKind::Crown);
    EXPECT_EQ(player->record->ShopChestData2->CostAmount, 96);
    // The id is copied out because the next Reload() may replace the record that first refers to.
    const std::int32_t silver = first.Id;
    EXPECT_EQ(SaveManager::Current().ShopChest1Index, 2);

    // After its first turn the shop moves on daily: index 3 is gold and index 4 is silver again.
    for (const auto& [hours, kind] :
         std::vector<std::pair<double, ChestKind>>{{24, ChestKind::Gold}, {24, ChestKind::Silver}}) {
        clock->Advance(hours * Hour);
        Reload();
        ASSERT_NE(player->record->ShopChestData1, nullptr);
        EXPECT_EQ(player->record->ShopChestData1->Kind, kind);
    }
    // The second silver turn shows the row made for the first, not a new one. One silver and one
    // gold row therefore remain after three turns.
    EXPECT_EQ(player->record->ShopChestData1->Id, silver);
    EXPECT_EQ(Count("SELECT count(*) FROM chests WHERE kind IN ('silver', 'gold') AND cost_amount > 0"), 2);
    // The moved rotation was saved.
    bool error = true;
    const auto stored = SaveGame::FromFile(SaveManager::SaveGamePath(), error);
    ASSERT_FALSE(error);
    EXPECT_EQ(stored->ShopChest1Index, 4);
}

// A cost of 0 marks an earned chest, whose price is the time left: one gem for each ten minutes
// begun. So 601 seconds cost 2 gems and a ready chest costs nothing. A shop chest has a fixed
// price in its own currency, and the balance in the other one does not help.
TEST_F(ChestsTest, CanBuyComparesThePlayersBalanceWithThePriceNow) {
    struct Case {
        std::string name;
        std::int32_t costAmount;
        Currency currency;
        double readyIn;
        std::int32_t gems;
        std::int32_t gold;
        bool canBuy;
    };
    const std::vector<Case> cases{
        // 1200 seconds left: two started ten-minute steps.
        {"an earned chest with 1200 s left and 2 gems", 0, Currency::Gems, 1200, 2, 0, true},
        {"an earned chest with 1200 s left and 1 gem", 0, Currency::Gems, 1200, 1, 999, false},
        {"an earned chest 601 s before it is ready", 0, Currency::Gems, 601, 1, 0, false},
        {"a ready earned chest", 0, Currency::Gems, -5, 0, 0, true},
        {"a shop chest for 20 gems with 20", 20, Currency::Gems, 0, 20, 0, true},
        {"a shop chest for 20 gems with 19", 20, Currency::Gems, 0, 19, 500, false},
        {"a shop chest for 50 gold with 50", 50, Currency::Gold, 0, 0, 50, true},
        {"a shop chest for 50 gold with 49", 50, Currency::Gold, 0, 500, 49, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The account is built by hand with just the two balances, so neither the database nor a
        // reload plays a part.
        auto account = std::make_shared<MyData>();
        account->Gems = c.gems;
        account->Gold = c.gold;
        player->record = account;
        ChestData chest;
        chest.CostAmount = c.costAmount;
        chest.CostCurrency = c.currency;
        chest.ReadyAt =
            DateTime(clock->now + static_cast<std::int64_t>(c.readyIn * DateTime::TicksPerSecond));
        EXPECT_EQ(StubLocalExtensions::CanBuy(chest), c.canBuy);
    }
    ChestData unknown;
    unknown.CostAmount = 10;
    // The cast makes a value that none of the handled currencies has, to reach the branch that
    // throws.
    unknown.CostCurrency = static_cast<Currency>(7);
    EXPECT_THROW(
        {
            try {
                // EXPECT_THROW checks the type but not the message. The inner handler compares the
                // text and then throws the same exception again, so that the macro still sees it.
                StubLocalExtensions::CanBuy(unknown);
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), "Unknown cost currency");
                throw;
            }
        },
        std::logic_error);
    player->record.reset();
    // Without a player there is no balance, and the answer is false rather than an error.
    EXPECT_FALSE(StubLocalExtensions::CanBuy(ChestData()));
}

TEST_F(ChestsTest, StartUnlockChestStartsALockedSlotChestsTimer) {
    EndTutorial();
    const std::int32_t chestId = Win();
    const Response<ChestData> reply = StartUnlock(chestId);
    ASSERT_TRUE(reply.Success());
    ASSERT_NE(reply.Result, nullptr);
    EXPECT_EQ(reply.Result->Id, chestId);
    EXPECT_EQ(reply.Result->Kind, ChestKind::Silver);
    EXPECT_TRUE(reply.Result->Unlocking());
    // The number can be exact because the test clock stands still between the call and the check.
    EXPECT_EQ(reply.Result->SecondsLeft(), 3 * 3600);
    EXPECT_EQ(Text("SELECT ready_at FROM chests WHERE id = " + std::to_string(chestId)), At(3 * Hour));
    // No Reload() is called here, so the request itself must have refreshed the player's record.
    ASSERT_EQ(player->record->SlotChestsData->size(), 1u);
    EXPECT_TRUE(player->record->SlotChestsData->front()->Unlocking());
}

TEST_F(ChestsTest, TimerOperationsRefuseChestsTheyCannotActOn) {
    EndTutorial();
    const std::int32_t others = Insert("kind, slot", "'silver', 0");
    // Insert() always uses the guest's id, so the chest is given to another user afterwards.
    Sql("UPDATE chests SET user_id = user_id + 100 WHERE id = " + std::to_string(others));
    const std::int32_t opened =
        Insert("kind, slot, ready_at, opened_at", "'gold', 1, '" + At(-Hour) + "', '" + At(-1) + "'");
    const std::int32_t running = Insert("kind, slot, ready_at", "'silver', 2, '" + At(Hour) + "'");
    const std::int32_t locked = Insert("kind, slot", "'silver', -1");
    // An empty code means that the operation is not tried on that chest, because its state does
    // not forbid it.
    struct Case {
        std::string name;
        std::int32_t chestId;
        std::string unlockCode;
        std::string adCode;
    };
    const std::vector<Case> cases{
        {"another player's chest", others, "chest_not_found", "chest_not_found"},
        {"a missing chest", 9999, "chest_not_found", "chest_not_found"},
        {"an open chest", opened, "chest_already_open", "chest_already_open"},
        // Starting a running timer again would throw away the time it has run.
        {"a running timer", running, "chest_already_unlocking", ""},
        // A timer that has not started has no time to take off.
        {"a locked chest", locked, "", "chest_locked"},
    };
    const std::string before = *Text("SELECT group_concat(id || ready_at || ads_count) FROM chests");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.unlockCode.empty()) {
            const Response<ChestData> reply = StartUnlock(c.chestId);
            EXPECT_TRUE(reply.HttpError);
            EXPECT_EQ(reply.HttpErrorCode, c.unlockCode);
            EXPECT_EQ(reply.Result, nullptr);
        }
        if (!c.adCode.empty()) {
            // This operation has no callback, so a refusal is visible in the log alone.
            ASSERT_TRUE(Run(service->ReduceChestTimeWithAd(Chest(c.chestId), 30)));
            EXPECT_THAT(Lines(Engine::LogType::Warning), testing::Contains(testing::HasSubstr("refused")));
        }
        EXPECT_EQ(Text("SELECT group_concat(id || ready_at || ads_count) FROM chests"), before);
    }
    // The locked chest can be started, so it was its missing timer that made the ad fail. This
    // comes last because it changes the row.
    EXPECT_TRUE(StartUnlock(locked).Success());
}

TEST_F(ChestsTest, AnAdTakesMinutesOffARunningTimerAndCountsOnce) {
    EndTutorial();
    struct Case {
        std::string name;
        double readyIn;
        std::int32_t minutes;
        double readyAfter;
    };
    // Thirty minutes are 1800 seconds and are taken off the ready time, not off the time left. Ten
    // minutes left gives 600 - 1800 = -1200, and a chest ready for a minute goes from -60 to
    // -1860.
    const std::vector<Case> cases{{"an hour left", Hour, 30, 0.5 * Hour},
                                  // The new ready time may lie in the past.
                                  {"ten minutes left", 600, 30, -1200},
                                  {"ready already", -60, 30, -1860}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t chestId =
            Insert("kind, slot, ready_at, ads_count", "'gold', 0, '" + At(c.readyIn) + "', 2");
        ASSERT_TRUE(Run(service->ReduceChestTimeWithAd(Chest(chestId), c.minutes)));
        const std::string row = " FROM chests WHERE id = " + std::to_string(chestId);
        EXPECT_EQ(Text("SELECT ready_at" + row), At(c.readyAfter));
        // One ad adds one to the stored 2, however many minutes it takes off.
        EXPECT_EQ(Value("SELECT ads_count" + row), 3);
        // The player's record shows it at once.
        ASSERT_EQ(player->record->SlotChestsData->size(), 1u);
        EXPECT_EQ(player->record->SlotChestsData->front()->AdsCount, 3);
        Sql("DELETE FROM chests");
    }
}

}  // namespace
}  // namespace Velmor::Testing
