/*
 * Checks what opening a chest does to the stored rows, the save game and the installed player
 * record: the cards, gems and gold that come out, the price taken, the refusals and the follow-up
 * chest. Each test gets a fresh guest from the fixture's constructor, shapes that guest's rows
 * with direct SQL, inserts a chest, opens it by id through the service and compares the reply with
 * the database. The row edits bypass the guest record already in memory, so an expectation that
 * depends on them shows that the opening works from the database. The last test calls the item
 * selection directly instead of opening a chest.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "backend/SaveManager.h"
#include "engine/PlayerPrefs.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StoredNames.h"
#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

// In seconds, the unit that InsertChest and At take.
constexpr double Hour = 3600;

// One reward entry of an opened chest.
struct Entry {
    ItemKind Kind;
    ItemRarity Rarity;
    std::int32_t Id;
    // Cards of this part in the chest, not the player's total for it.
    std::int32_t Points;
};

// Flattens the per-kind lists of a chest into one list, grouped by kind in the order
// ForEachPartKind visits them. The check of the first wooden chest depends on that order: it
// expects the armor at index 0 and the arm at index 1.
std::vector<Entry> Entries(ChestData& chest) {
    std::vector<Entry> entries;
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        for (const auto& entry : *Kind::InChest(chest)) {
            entries.push_back({Kind::Kind, entry->ItemData->Rarity, entry->ItemData->Id, entry->Points});
        }
    });
    return entries;
}

// Sums cards, not entries: two common parts with 4 and 5 cards give {Common: 9}. A rarity without
// an entry gets no key, so comparing the whole map with an expected one also fails on a rarity
// that should not be there.
std::map<ItemRarity, std::int32_t> CardsByRarity(const std::vector<Entry>& entries) {
    std::map<ItemRarity, std::int32_t> cards;
    for (const Entry& entry : entries) {
        cards[entry.Rarity] += entry.Points;
    }
    return cards;
}

class OpenChestTest : public LocalBackendFixture {
protected:
    OpenChestTest() {
        WakeUp();
        NewGuest();
    }

    // Clears the saved record first, because CreateUser rebuilds a saved player when it finds one
    // instead of making a new guest. The tutorial flag is then switched off in the row only; the
    // record in guest keeps what it was loaded with.
    void NewGuest() {
        SaveManager::Current().MyData.reset();
        guest = CreateGuest();
        // With -1 the SQL helpers match no user row when creating the guest failed, instead of
        // dereferencing null here.
        userId = guest ? guest->Id : -1;
        Sql("UPDATE users SET is_in_tutorial = 0 WHERE id = " + Id());
    }
    std::string Id() const { return std::to_string(userId); }
    void SetRank(std::int32_t rank) {
        // Rank is not stored directly but follows from the score, in steps of 380: rank 1 writes
        // 0, rank 2 writes 380 and rank 12 writes 4180.
        Sql("UPDATE users SET score = " + std::to_string((rank - 1) * 380) + " WHERE id = " + Id());
    }
    void SetBalance(std::int32_t gems, std::int32_t gold) {
        Sql("UPDATE users SET gems = " + std::to_string(gems) + ", gold = " + std::to_string(gold) +
            " WHERE id = " + Id());
    }
    // A closed chest of the guest; readyIn in seconds, none: its timer has not started.
    std::int32_t InsertChest(const std::string& kind, std::int32_t costAmount = 0,
                             const std::string& currency = "gems", std::optional<double> readyIn = -1.0,
                             std::int32_t battlesWon = 0) {
        // The defaults describe an earned chest that became ready a second ago, so opening it
        // costs nothing. A cost of 0 marks an earned chest, a positive one a shop price and -1 a
        // chest already paid for. The slot is -1 in every row, and the row id returned is what
        // OpenChest takes.
        SQLite::Database db = Open();
        db.exec(
            "INSERT INTO chests (user_id, kind, slot, cost_amount, cost_currency, ready_at, battles_won, "
            "created_at) VALUES (" +
            Id() + ", '" + kind + "', -1, " + std::to_string(costAmount) + ", '" + currency + "', " +
            (readyIn ? "'" + At(*readyIn) + "'" : std::string("NULL")) + ", " + std::to_string(battlesWon) +
            ", '" + At(-Hour) + "')");
        return static_cast<std::int32_t>(db.getLastInsertRowid());
    }
    // Past the player's first chest, which has a rule of its own.
    void OpenOneBefore() {
        Sql("INSERT INTO chests (user_id, kind, opened_at) VALUES (" + Id() + ", 'silver', '" + At(-Hour) +
            "')");
    }
    // Sums the cards over all part tables of this user. The difference before and after an opening
    // is what the chest added, whether a card went to a new part or to one already owned.
    std::int64_t OwnedPoints() const {
        std::int64_t points = 0;
        for (const char* kind : {"pilot", "armor", "leg", "shield", "arm", "cannon"}) {
            // The sum over no rows is NULL in SQL, which coalesce turns into 0 for a kind the
            // player owns nothing of.
            points += Count("SELECT coalesce(sum(points), 0) FROM user_has_" + std::string(kind) +
                            "s WHERE user_id = " + Id());
        }
        return points;
    }
    // Counts the reward rows of all chests and all users, so a stray row written by a refused
    // opening shows up whichever chest it was tied to.
    std::int64_t EntryRows() const {
        std::int64_t rows = 0;
        for (const char* kind : {"pilot", "armor", "leg", "shield", "arm", "cannon"}) {
            rows += Count("SELECT count(*) FROM chest_has_" + std::string(kind) + "s");
        }
        return rows;
    }
    // Gems come first, then gold: 100 gems and 60 gold read "100/60". One string lets a single
    // comparison cover both currencies.
    std::string Balance() const { return *Text("SELECT gems || '/' || gold FROM users WHERE id = " + Id()); }
    // The bags the next opening draws from, already set for rank 1 under the current rules.
    FairRandomData* FixedBags(std::int32_t rank) {
        host().Prefs().SetInt("ShuffleAlreadyFixed", 2);
        auto bags = std::make_unique<FairRandomData>();
        bags->UserRank = rank;
        // Moving the pointer keeps the object's address, so the raw pointer returned below can
        // later show whether the bags were replaced. The SaveManager owns them; the pointer is
        // only good for comparing once an opening may have swapped them.
        SaveManager::Current().FairRandomData = std::move(bags);
        return SaveManager::Current().FairRandomData.get();
    }

    // The record as it was when the guest was created. Tests take the starting parts from it.
    std::shared_ptr<MyData> guest;
    std::int32_t userId = -1;
};

// Opens each kind of chest under three seeds. The number of cards per rarity and, where listed,
// the number of different parts must come out the same whatever is drawn; only which parts they
// are may vary.
TEST_F(OpenChestTest, TheCardsOfAChestFollowItsPlan) {
    struct Case {
        std::string name;
        std::string kind;
        std::int32_t rank;
        // True leaves out OpenOneBefore, so the special rule for a player's first chest applies.
        // It turns the three cards of a later wooden chest into two.
        bool first;
        std::map<ItemRarity, std::int32_t> cards;
        // Different parts per rarity.
        std::map<ItemRarity, std::int32_t> parts;
    };
    using R = ItemRarity;
    // The primal chest has an empty parts map, which skips the check of different parts for it;
    // its ten cards are still checked by rarity.
    const std::vector<Case> cases{
        {"the first wooden chest", "wood", 1, true, {{R::Common, 2}}, {{R::Common, 2}}},
        {"a later wooden chest", "wood", 1, false, {{R::Common, 3}}, {{R::Common, 2}}},
        {"a free chest at rank 1", "free", 1, false, {{R::Common, 3}}, {{R::Common, 2}}},
        // Eleven cards aim at five parts: the two rare cards at one, the nine common ones at four.
        {"a gold chest at rank 2",
         "gold",
         2,
         false,
         {{R::Common, 9}, {R::Rare, 2}},
         {{R::Common, 4}, {R::Rare, 1}}},
        {"an epic chest at rank 1", "epic", 1, false, {{R::Epic, 1}}, {{R::Epic, 1}}},
        {"a legend chest at rank 4", "legend", 4, false, {{R::Legend, 1}}, {{R::Legend, 1}}},
        {"a primal chest at rank 1", "primal", 1, false, {{R::Common, 8}, {R::Rare, 1}, {R::Epic, 1}}, {}},
    };
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + ", seed " + std::to_string(seed));
            // A new service restarts the random draws from the seed for every case, so one case
            // does not depend on how much the one before it drew. It has to wake up before
            // NewGuest can use it.
            service = NewService(seed);
            WakeUp();
            NewGuest();
            SetRank(c.rank);
            if (!c.first) {
                OpenOneBefore();
            }
            // The guest already owns its starting parts, so the total before the opening is not
            // zero and has to be taken off afterwards.
            const std::int64_t ownedBefore = OwnedPoints();
            // Ids are collected before the opening. Taken later, they could include a part the
            // chest had just given, and the check for already owned parts would prove nothing.
            std::set<std::int32_t> ownedArmors;
            std::set<std::int32_t> ownedArms;
            for (const auto& part : *guest->ArmorsData) {
                ownedArmors.insert(part->Id);
            }
            for (const auto& part : *guest->ArmsData) {
                ownedArms.insert(part->Id);
            }

            const Response<ChestData> reply = OpenChest(InsertChest(c.kind));
            ASSERT_TRUE(reply.Success()) << reply.HttpErrorCode;
            ASSERT_NE(reply.Result, nullptr);
            const std::vector<Entry> entries = Entries(*reply.Result);
            EXPECT_EQ(CardsByRarity(entries), c.cards);
            // Counts entries here, not cards. The gold chest at rank 2 has nine common cards
            // spread over four entries and two rare cards in one.
            for (const auto& [rarity, parts] : c.parts) {
                const auto count = std::count_if(entries.begin(), entries.end(),
                                                 [&](const Entry& e) { return e.Rarity == rarity; });
                EXPECT_EQ(count, parts) << EnumName(rarity);
            }
            std::int32_t pilots = 0;
            std::int32_t cards = 0;
            for (const Entry& entry : entries) {
                cards += entry.Points;
                if (entry.Kind == ItemKind::Pilot) {
                    ++pilots;
                    EXPECT_NE(entry.Rarity, R::Common) << "a common pilot";
                }
            }
            // Gold, epic and legend chests have no fixed number of pilots here; for them only the
            // ban on common pilots holds.
            if (c.kind == "primal") {
                EXPECT_EQ(pilots, 1);
            } else if (c.kind == "wood" || c.kind == "free") {
                EXPECT_EQ(pilots, 0);
            }
            // The first chest is fixed in kind as well as in number: one armor and one arm, both
            // already owned. The size is asserted first because the lines after it index the list.
            if (c.first) {
                ASSERT_EQ(entries.size(), 2u);
                EXPECT_EQ(entries[0].Kind, ItemKind::Armor);
                EXPECT_TRUE(ownedArmors.contains(entries[0].Id));
                EXPECT_EQ(entries[1].Kind, ItemKind::Arm);
                EXPECT_TRUE(ownedArms.contains(entries[1].Id));
            }
            // Every card reached the player's parts.
            EXPECT_EQ(OwnedPoints() - ownedBefore, cards);
        }
    }
}

// Repeats each opening eight times, since the amounts are drawn from a range. Both bounds are
// inclusive, and 0 to 0 means the chest must give none at all, as with both currencies of the epic
// chest.
TEST_F(OpenChestTest, AChestGivesItsGemsAndGoldOnTopOfItsCards) {
    struct Case {
        std::string kind;
        std::int32_t rank;
        std::int32_t gemsMin, gemsMax, goldMin, goldMax;
    };
    for (const Case& c : std::vector<Case>{{"free", 1, 2, 3, 5, 6},
                                           {"crown", 1, 2, 4, 56, 64},
                                           {"wood", 1, 0, 0, 1, 4},
                                           {"silver", 12, 0, 0, 31, 36},
                                           {"epic", 5, 0, 0, 0, 0}}) {
        SCOPED_TRACE(c.kind);
        SetRank(c.rank);
        OpenOneBefore();
        for (int opening = 0; opening < 8; ++opening) {
            // Reset before every opening so that the new balance is exactly 100 plus what this
            // chest gave, without the gains of earlier rounds.
            SetBalance(100, 100);
            // Seven wins are enough to unlock a crown chest, while three are refused in a later
            // test. The other kinds get the same number and open all the same.
            const Response<ChestData> reply = OpenChest(InsertChest(c.kind, 0, "gems", -1, 7));
            ASSERT_TRUE(reply.Success());
            EXPECT_GE(reply.Result->Gems, c.gemsMin);
            EXPECT_LE(reply.Result->Gems, c.gemsMax);
            EXPECT_GE(reply.Result->Gold, c.goldMin);
            EXPECT_LE(reply.Result->Gold, c.goldMax);
            EXPECT_EQ(Balance(), std::to_string(100 + reply.Result->Gems) + "/" +
                                     std::to_string(100 + reply.Result->Gold));
            // The record installed in the app must show the new balance too, not just the database
            // row.
            EXPECT_EQ(player->record->Gems, 100 + reply.Result->Gems);
        }
    }
}

// Prices come from the row: a shop chest costs its stored amount in its currency, and an earned
// chest costs gems for the waiting time left. The silver chest's own gems and gold are added back
// before comparing, because they land in the same balance.
TEST_F(OpenChestTest, OpeningChargesThePriceTheDatabaseHolds) {
    OpenOneBefore();
    struct Case {
        std::string name;
        std::int32_t costAmount;
        std::string currency;
        std::optional<double> readyIn;
        std::int32_t gemsPaid;
        std::int32_t goldPaid;
    };
    // Waiting time is rounded up to whole tens of minutes: 601 / 600 is just over 1 and costs 2
    // gems, 1200 / 600 is exactly 2 and also costs 2, and a time already past costs 0. The prepaid
    // chest opens without any ready time, unlike an earned chest whose timer never started.
    const std::vector<Case> cases{
        // One gem per started ten minutes.
        {"an earned chest 601 s before it is ready", 0, "gems", 601, 2, 0},
        {"an earned chest with 1200 s left", 0, "gems", 1200, 2, 0},
        {"an earned chest past its ready time", 0, "gems", -1, 0, 0},
        {"a shop chest for gems", 20, "gems", -1, 20, 0},
        {"a shop chest for gold", 50, "gold", -1, 0, 50},
        {"a chest paid for before it was made", -1, "gems", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBalance(30, 60);
        const Response<ChestData> reply =
            OpenChest(InsertChest("silver", c.costAmount, c.currency, c.readyIn));
        ASSERT_TRUE(reply.Success()) << reply.HttpErrorCode;
        // For the 50 gold chest this expects 30 gems and 10 gold, plus whatever the chest gave.
        EXPECT_EQ(Balance(), std::to_string(30 - c.gemsPaid + reply.Result->Gems) + "/" +
                                 std::to_string(60 - c.goldPaid + reply.Result->Gold));
    }
}

// Runs every refusal against one set of snapshots taken before the loop. A refused opening must
// leave the balance, chests, reward rows, bags, save game and installed record as they were.
TEST_F(OpenChestTest, AChestThatCannotBeOpenedIsRefusedAndNothingChanges) {
    OpenOneBefore();
    // Made for the guest and then moved to another user id, so the row exists and only its owner
    // is wrong. The answer is the same as for a missing chest.
    const std::int32_t others = InsertChest("silver");
    Sql("UPDATE chests SET user_id = user_id + 100 WHERE id = " + std::to_string(others));
    const std::int32_t opened = InsertChest("gold");
    ASSERT_TRUE(OpenChest(opened).Success());
    // Opening an open chest again must not draw new rewards or move its opening time, so all three
    // values are kept for comparison.
    const std::string openedBefore = *Text(
        "SELECT gems || '/' || gold || '/' || opened_at FROM chests WHERE id = " + std::to_string(opened));
    struct Case {
        std::string name;
        std::int32_t chestId;
        std::string code;
    };
    // With 5 gems and 10 gold, the chest an hour early costs 3600 / 600 = 6 gems, one too many.
    // The shop chest not yet on sale answers chest_not_ready although 54 gems are out of reach
    // too, so readiness is judged before the price. The crown chest is past its ready time, yet
    // its 3 wins keep it locked.
    const std::vector<Case> cases{
        {"another player's chest", others, "chest_not_found"},
        {"a missing chest", 99'999, "chest_not_found"},
        {"an open chest", opened, "chest_already_open"},
        // The record passed has no ready time, which would make it free; the database says locked.
        {"a slot chest whose timer never started", InsertChest("silver", 0, "gems", std::nullopt),
         "chest_locked"},
        {"a crown chest with 3 wins", InsertChest("crown", 0, "gems", -1, 3), "chest_locked"},
        {"a shop chest not on sale yet", InsertChest("gold", 54, "gems", Hour), "chest_not_ready"},
        {"an hour early with 5 gems", InsertChest("gold", 0, "gems", Hour), "not_enough_gems"},
        {"a shop chest for 50 gold with 10", InsertChest("silver", 50, "gold", -1), "not_enough_gold"},
        {"a shop chest for 6 gems with 5", InsertChest("silver", 6, "gems", -1), "not_enough_gems"},
    };
    // Set only after the gold chest above was opened, since that opening changes the balance. The
    // snapshots below have to follow it for the same reason.
    SetBalance(5, 10);
    const FairRandomData* bags = FixedBags(1);
    const std::size_t saves = gameServices->saves.size();
    const int installs = player->installs;
    const std::int64_t entries = EntryRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Response<ChestData> reply = OpenChest(c.chestId);
        EXPECT_TRUE(reply.HttpError);
        EXPECT_EQ(reply.HttpErrorCode, c.code);
        EXPECT_EQ(reply.Result, nullptr);
        EXPECT_EQ(Balance(), "5/10");
        // The two are the row from OpenOneBefore and the gold chest opened above.
        EXPECT_EQ(Count("SELECT count(*) FROM chests WHERE opened_at IS NOT NULL"), 2);
    }
    EXPECT_EQ(*Text("SELECT gems || '/' || gold || '/' || opened_at FROM chests WHERE id = " +
                    std::to_string(opened)),
              openedBefore);
    EXPECT_EQ(EntryRows(), entries);
    // Compares addresses: a refused opening must not put a new set of bags in place, even one with
    // equal contents.
    EXPECT_EQ(SaveManager::Current().FairRandomData.get(), bags);
    EXPECT_EQ(gameServices->saves.size(), saves);
    EXPECT_EQ(player->installs, installs);

    // A null chest is answered through the callback like the other refusals, and the task still
    // runs to its end.
    Replies<ChestData> noChest;
    ASSERT_TRUE(Run(service->OpenChest(nullptr, noChest.Callback())));
    EXPECT_EQ(noChest.Only().HttpErrorCode, "bad_request");
}

// Follows the bags over three openings: the first makes them, the second draws on from them and
// the wooden chest leaves them alone. Each drawn position must be in the save file as well as in
// memory, or a restart would repeat draws.
TEST_F(OpenChestTest, TheBagsAnOpeningDrewFromAreSavedOnceItIsKept) {
    OpenOneBefore();
    SetRank(2);
    const std::size_t saves = gameServices->saves.size();
    ASSERT_TRUE(OpenChest(InsertChest("free")).Success());
    // The bags were made for rank 2 under the current rules, and each of the chest's bags drew once.
    const FairRandomData* bags = SaveManager::Current().FairRandomData.get();
    ASSERT_NE(bags, nullptr);
    EXPECT_EQ(bags->UserRank, 2);
    // A copy, so the list after the second opening can be compared with it. Equal lists mean the
    // bag was not shuffled again.
    const std::vector<bool> rare = bags->GetList(ChestKind::Free, ItemRarity::Rare);
    EXPECT_EQ(rare.size(), 1000u);
    // 300 hits among 1000 draws is a rate of 30 percent that holds exactly over one pass through
    // the bag.
    EXPECT_EQ(std::count(rare.begin(), rare.end(), true), 300);
    EXPECT_EQ(bags->GetIndex(ChestKind::Free, ItemRarity::Rare), 1);
    EXPECT_EQ(bags->GetIndex(ChestKind::Silver, ItemRarity::Rare), 0);
    EXPECT_EQ(host().Prefs().GetInt("ShuffleAlreadyFixed"), 2);
    EXPECT_GT(gameServices->saves.size(), saves);
    // Starts as true, so the assertion passes only if FromFile reports success itself.
    bool error = true;
    const auto stored = SaveGame::FromFile(SaveManager::SaveGamePath(), error);
    ASSERT_FALSE(error);
    EXPECT_EQ(stored->FairRandomData->GetIndex(ChestKind::Free, ItemRarity::Rare), 1);

    // At the same rank the next opening only draws. Minutes on, the reload writes the save game too:
    // one write holds both the drawn bags and the reloaded record.
    clock->Advance(2 * 60);
    // Counted after the clock has moved, so the check for exactly one more write covers the cards
    // and the reload together.
    const std::size_t savesThen = gameServices->saves.size();
    ASSERT_TRUE(OpenChest(InsertChest("free")).Success());
    EXPECT_EQ(SaveManager::Current().FairRandomData->GetList(ChestKind::Free, ItemRarity::Rare), rare);
    EXPECT_EQ(SaveManager::Current().FairRandomData->GetIndex(ChestKind::Free, ItemRarity::Rare), 2);
    EXPECT_EQ(gameServices->saves.size(), savesThen + 1);
    const auto written = SaveGame::FromFile(SaveManager::SaveGamePath(), error);
    ASSERT_FALSE(error);
    EXPECT_EQ(written->FairRandomData->GetIndex(ChestKind::Free, ItemRarity::Rare), 2);
    ASSERT_NE(written->MyData, nullptr);
    EXPECT_EQ(written->MyData->Gems, player->record->Gems);
    EXPECT_EQ(written->MyData->Gold, player->record->Gold);

    // A wooden chest draws nothing and writes no save game for its cards.
    const FairRandomData* before = SaveManager::Current().FairRandomData.get();
    // The clock stays put for the wooden chest. The reload is then within a minute of the last
    // write and does not save either, so an unchanged count means that nothing was written at all.
    const std::size_t savesBefore = gameServices->saves.size();
    ASSERT_TRUE(OpenChest(InsertChest("wood")).Success());
    EXPECT_EQ(SaveManager::Current().FairRandomData.get(), before);
    EXPECT_EQ(gameServices->saves.size(), savesBefore);
}

// Only an earned free or crown chest is followed by a new closed one of its kind. The same kind
// bought for 96 gems makes none, which shows that the cost decides and not the kind alone.
TEST_F(OpenChestTest, OpeningAFreeOrCrownChestMakesTheNextOne) {
    OpenOneBefore();
    struct Case {
        std::string kind;
        std::int32_t costAmount;
        std::int64_t closedAfter;
    };
    // A crown chest bought in the shop is not the earned one, and makes none.
    for (const Case& c :
         std::vector<Case>{{"free", 0, 1}, {"crown", 0, 1}, {"crown", 96, 0}, {"silver", 0, 0}}) {
        SCOPED_TRACE(c.kind + " for " + std::to_string(c.costAmount));
        // Covers the 96 gems of the shop chest, so that no case fails for lack of money.
        SetBalance(500, 500);
        ASSERT_TRUE(OpenChest(InsertChest(c.kind, c.costAmount, "gems", -1, 7)).Success());
        EXPECT_EQ(
            Count("SELECT count(*) FROM chests WHERE opened_at IS NULL AND cost_amount = 0 AND kind = '" +
                  c.kind + "'"),
            c.closedAfter);
        // Clears the follow-up chest, or the one made by the earned crown chest would be counted
        // in the bought crown case. Opened chests stay, which keeps the guest past the first-chest
        // rule.
        Sql("DELETE FROM chests WHERE opened_at IS NULL");
    }
}

// Pins down which armor is chosen when the rank, the included ids and the excluded ids leave one
// candidate or none. Outside the shop, an empty choice falls back to the lowest rank requirement;
// in the shop it gives -1.
TEST_F(OpenChestTest, SelectItemFallsBackToTheLowestRankRequirementOutsideTheShop) {
    // Reads ids from the catalog instead of fixing them in the test. Value is dereferenced at
    // once, so each query has to find a row.
    const auto id = [&](const std::string& query) { return static_cast<std::int32_t>(*Value(query)); };
    const std::int32_t firstLegend =
        id("SELECT id FROM armors WHERE rarity = 'legend' ORDER BY rank_requirement, id LIMIT 1");
    const std::int32_t firstCommon =
        id("SELECT id FROM armors WHERE rarity = 'common' ORDER BY rank_requirement, id LIMIT 1");
    const std::int32_t rankThreeCommon =
        id("SELECT id FROM armors WHERE rarity = 'common' AND rank_requirement = 3");
    const std::int32_t otherRankOneCommon =
        id("SELECT id FROM armors WHERE rarity = 'common' AND rank_requirement = 1 AND id != " +
           std::to_string(firstCommon));
    struct Case {
        std::string name;
        std::int32_t rank;
        ItemRarity rarity;
        bool noMatterRank;
        bool shop;
        std::vector<std::int32_t> include;
        std::vector<std::int32_t> exclude;
        std::int32_t expected;
    };
    // At rank 3, leaving out the first common armor and the rank 3 one leaves a single candidate.
    // The fallback still respects both lists: an excluded part is not brought back, which gives
    // -1, while an included rank 3 part is found even at rank 1.
    const std::vector<Case> cases{
        {"no legend at rank 1", 1, ItemRarity::Legend, false, false, {}, {}, firstLegend},
        {"no legend at rank 1 for the shop", 1, ItemRarity::Legend, false, true, {}, {}, -1},
        {"any rank asked", 12, ItemRarity::Common, true, false, {}, {}, firstCommon},
        {"one part included", 3, ItemRarity::Common, false, true, {rankThreeCommon}, {}, rankThreeCommon},
        {"all but one excluded",
         3,
         ItemRarity::Common,
         false,
         true,
         {},
         {firstCommon, rankThreeCommon},
         otherRankOneCommon},
        {"the only part included is excluded",
         3,
         ItemRarity::Common,
         false,
         false,
         {firstCommon},
         {firstCommon},
         -1},
        {"an included part above the rank",
         1,
         ItemRarity::Common,
         false,
         false,
         {rankThreeCommon},
         {},
         rankThreeCommon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither an id nor the -1 for no part, so a selection that never ran cannot pass for a
        // result.
        std::int32_t chosen = -2;
        ASSERT_EQ(InTransaction([&](SqlCommand& command) {
                      chosen = StubDataService::SelectItem(command, c.rank, ItemKind::Armor, c.rarity,
                                                           c.noMatterRank, c.shop, c.include, c.exclude);
                  }),
                  std::nullopt);
        EXPECT_EQ(chosen, c.expected);
    }
}

}  // namespace
}  // namespace Velmor::Testing
