/*
 * Checks how rows of the game database turn into the records the game works with, field by field.
 * A typical test inserts or updates a row, reads it back as a query result, hands it to one of the
 * static loaders and compares the filled record with a table of expected values. Writing, querying
 * and loading share one connection to the test's own database file, so a loader that looks up
 * further tables sees the rows just inserted. The last test takes the longer way round: it changes
 * the schema first, then has the service itself load the player. Times compare to the tick because
 * the fake clock stands still unless a test moves it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "backend/SaveManager.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StubDataLoader.h"
#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// The loaders over rows of a copy of the shipped database, read through a connection of the test's.
class LoaderTest : public LocalBackendFixture {
protected:
    // The base fixture's constructor has already made the data folder and the shipped copy by the
    // time this runs. The file must be in place before the first Command call, since that opens
    // the database without leave to create it.
    LoaderTest() { std::filesystem::copy_file(ShippedCopy(), DatabasePath()); }

    // Opens the connection on first use and then returns the same command each time. Tests that
    // never call it hold no connection of their own to the file.
    SqlCommand& Command() {
        if (!connection) {
            connection = std::make_unique<SQLite::Database>(DatabasePath().string(), SQLite::OPEN_READWRITE);
            command = std::make_unique<SqlCommand>(*connection, false);
        }
        return *command;
    }
    // The query must match exactly one row; another count fails the test and prints the query. The
    // result set is stored in the fixture and replaced by the next call, so finish with one row
    // before asking for another.
    SqlRow One(const std::string& query) {
        rows = Command().Query(query);
        EXPECT_EQ(rows.size(), 1u) << query;
        return rows[0];
    }
    // Returns the id of the new row, so the statement has to be an INSERT. SQLite keeps the last
    // row id per connection, which is why this goes through Command and not through the fixture's
    // Sql, whose connection closes after each call.
    std::int32_t Insert(const std::string& statement) {
        Command().Execute(statement);
        return static_cast<std::int32_t>(Command().LastInsertRowId());
    }
    // The score is also part of the token, so users inserted with different scores get different
    // tokens. The other values are fixed and the tests rely on them: 3 gems, 4 gold, in the
    // tutorial, and a bot difficulty of 0.25, which a float holds exactly and so compares with
    // plain equality.
    std::int32_t InsertUser(std::int32_t score) {
        return Insert(
            "INSERT INTO users (token, name, score, gems, gold, debug, play_time, is_in_tutorial, "
            "bot_difficulty) "
            "VALUES ('token-" +
            std::to_string(score) + "', 'Player', " + std::to_string(score) + ", 3, 4, 0, 0, 1, 0.25)");
    }
    // Negative seconds give a time in the past: with the clock at 12:00:00, At(-5) is 11:59:55 and
    // At(3600) is 13:00:00. The product is cast to whole ticks only after the multiplication, so
    // fractions of a second survive up to the database format.
    std::string At(double secondsFromNow) const {
        return ExtendDateTime::DateTimeSQLite(
            DateTime(clock->now + static_cast<std::int64_t>(secondsFromNow * DateTime::TicksPerSecond)));
    }

    // The command is built on the connection, so it is declared after it: members are destroyed in
    // reverse order, and the command must go first.
    std::unique_ptr<SQLite::Database> connection;
    std::unique_ptr<SqlCommand> command;
    SqlRows rows;
};

TEST_F(LoaderTest, RankFollowsTheScore) {
    // A rank spans 380 points and counting starts at 1: 379 / 380 is 0, giving rank 1, and 4180 /
    // 380 is 11, giving rank 12. The pairs sit on both sides of a boundary. 4560 would reach 13 by
    // the same sum, so it and 10000 show the cap at 12.
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases{
        {0, 1}, {379, 1}, {380, 2}, {4179, 11}, {4180, 12}, {4559, 12}, {4560, 12}, {10000, 12}};
    for (const auto& [score, rank] : cases) {
        SCOPED_TRACE(score);
        const std::int32_t id = InsertUser(score);
        UserData user;
        StubDataLoader::LoadUserData(user, Command(),
                                     One("SELECT * FROM users WHERE id = " + std::to_string(id)));
        EXPECT_EQ(user.Id, id);
        EXPECT_EQ(user.Score, score);
        EXPECT_EQ(user.Rank, rank);
        EXPECT_EQ(user.BotDifficulty, 0.25f);
    }
}

// The database holds points accumulated over all levels, while the record shows progress within
// the current one. AccPoints keeps the stored total, and Points is what remains after the part
// used up by earlier levels.
TEST_F(LoaderTest, MechLevelProgressAndHitPoints) {
    struct Case {
        std::int32_t level;
        std::int32_t points;
        double baseHitPoints;
        std::int32_t shownPoints;
        std::int32_t pointsToUpgrade;
        float hitPoints;
    };
    // The need starts at 20 and doubles per level, and a mech above level 1 has the previous
    // level's need taken off its total: 25 points at level 2 show as 25 - 20 = 5 of 40, and 50 at
    // level 3 as 50 - 40 = 10 of 80. Hit points grow by a tenth per level, compounded: 150 * 1.1 =
    // 165 at level 2, 100 * 1.1 * 1.1 = 121 at level 3.
    const std::vector<Case> cases{
        {1, 0, 100, 0, 20, 100.0f},
        {1, 7, 100, 7, 20, 100.0f},
        {2, 25, 150, 5, 40, 165.0f},
        {3, 50, 100, 10, 80, 121.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.points << " points");
        const std::int32_t id =
            Insert("INSERT INTO mechs (user_id, name, level, points, hit_points) VALUES (1, 'Mech', " +
                   std::to_string(c.level) + ", " + std::to_string(c.points) + ", " +
                   std::to_string(c.baseHitPoints) + ")");
        MechData mech;
        StubDataLoader::LoadMechData(mech, One("SELECT * FROM mechs WHERE id = " + std::to_string(id)));
        EXPECT_EQ(mech.Level, c.level);
        EXPECT_EQ(mech.AccPoints, c.points);
        EXPECT_EQ(mech.Points, c.shownPoints);
        EXPECT_EQ(mech.PointsToUpgrade, c.pointsToUpgrade);
        EXPECT_EQ(mech.GoldToUpgrade, 0);
        EXPECT_EQ(mech.HitPoints, c.hitPoints);
    }
}

// Runs the same loader over two shapes of row: a part joined with its owner's level and points,
// and a bare catalog row that has neither. Pilots stand for the part kinds here, one of each
// rarity.
TEST_F(LoaderTest, PartLevelProgressUpgradeGoldAndDefense) {
    struct Case {
        std::string name;
        std::int32_t pilot;
        // Empty for a catalog entry, which makes the loop query the pilots table directly.
        std::optional<std::pair<std::int32_t, std::int32_t>> levelAndPoints;
        std::int32_t level;
        std::int32_t points;
        std::int32_t pointsToUpgrade;
        std::int32_t gold;
        std::int32_t xp;
        float defense;
    };
    // An owned part needs 2 to the power of its level in cards, and above level 1 the previous
    // level's need is taken off: 9 cards at level 3 show as 9 - 4 = 5 of 8, and 2 cards at level 2
    // as 0 of 4. Defense is the base times 1.1 to the power of level - 1, so level -1 divides the
    // rare base 2.6 by 1.21. The expected products are worked out in double and narrowed once at
    // the end, to match exactly.
    const std::vector<Case> cases{
        {"common at level 1 with a card", 1, std::pair{1, 1}, 1, 1, 2, 5, 4, 2.0f},
        {"rare at level 3 with 9 cards", 4, std::pair{3, 9}, 3, 5, 8, 200, 6,
         static_cast<float>(2.6 * 1.1 * 1.1)},
        {"epic at level 2", 7, std::pair{2, 2}, 2, 0, 4, 800, 25, static_cast<float>(3.4 * 1.1)},
        {"legend at level 1", 9, std::pair{1, 0}, 1, 0, 2, 5000, 250, 4.4f},
        // A catalog entry keeps the record's defaults and shows its base at level -1.
        {"catalog entry", 4, std::nullopt, -1, 200, 500, 1000, 6,
         static_cast<float>(2.6 * std::pow(1.1, -2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string query = "SELECT * FROM pilots WHERE id = " + std::to_string(c.pilot);
        if (c.levelAndPoints) {
            // The ownership rows of earlier cases have to go, or the query for user 1 would return
            // more than the single row that One demands.
            Command().Execute("DELETE FROM user_has_pilots");
            Insert("INSERT INTO user_has_pilots (user_id, pilot_id, level, points) VALUES (1, " +
                   std::to_string(c.pilot) + ", " + std::to_string(c.levelAndPoints->first) + ", " +
                   std::to_string(c.levelAndPoints->second) + ")");
            query = "SELECT * FROM " + OwnedPartsFrom("pilot") + " WHERE uhi.user_id = 1";
        }
        PilotData pilot;
        StubDataLoader::Load(pilot, Command(), One(query));
        EXPECT_EQ(pilot.Id, c.pilot);
        EXPECT_EQ(pilot.Level, c.level);
        EXPECT_EQ(pilot.Points, c.points);
        EXPECT_EQ(pilot.PointsToUpgrade, c.pointsToUpgrade);
        EXPECT_EQ(pilot.GoldToUpgrade, c.gold);
        EXPECT_EQ(pilot.XP, c.xp);
        EXPECT_EQ(pilot.MaxLevel, std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(pilot.Defense, c.defense);
    }
}

// Also checks that an arm arrives with its attack and its two attack sets filled in from their own
// tables, which is why the loader gets the command as well as the row.
TEST_F(LoaderTest, ChancesArePercentagesOfAFloatFraction) {
    // 0.29 and 0.53 come out apart in float and in double: the float product is kept.
    const std::vector<std::pair<double, std::int32_t>> cases{
        {0.0, 0}, {0.05, 5}, {0.29, 29}, {0.53, 52}, {1.0, 100}};
    for (const auto& [fraction, percent] : cases) {
        SCOPED_TRACE(fraction);
        // One named parameter fills both columns, so the two chances must come out equal.
        Command().Execute("UPDATE arms SET critical_chance = @chance, bleed_chance = @chance WHERE id = 1",
                          {{"@chance", fraction}});
        ArmData arm;
        StubDataLoader::Load(arm, Command(), One("SELECT * FROM arms WHERE id = 1"));
        EXPECT_EQ(arm.CriticalChance, percent);
        EXPECT_EQ(arm.BleedChance, percent);
        EXPECT_EQ(arm.Weapon, PlayerWeapon::Axe);
        EXPECT_EQ(arm.CriticalMultiplier, 1.5f);
        ASSERT_NE(arm.AttackData, nullptr);
        EXPECT_EQ(arm.AttackData->Name, "Grab");
        // The attack keeps its record defaults beyond its id and name.
        EXPECT_EQ(arm.AttackData->HitStun, 18);
        ASSERT_EQ(arm.AttackSetsData.size(), 2u);
        EXPECT_EQ(arm.AttackSetsData[0]->Name, "Down");
        EXPECT_EQ(arm.AttackSetsData[1]->Name, "Up");
    }
}

// The rank is read from the owner object passed to the chest, not from the users table: the rows
// all belong to user 1, yet the expected sizes follow the rank set on the object.
TEST_F(LoaderTest, ChestsTakeTheirSizeFromTheOwnersRankAndMarkTheirTimer) {
    struct Case {
        std::string name;
        std::string kind;
        std::int32_t rank;
        std::optional<double> readyIn;
        // The expected secondsLeft right after loading. A running timer leaves it at 0, so 0 must
        // not be read as finished; a timer that ran out has its own constant.
        std::int32_t marker;
        std::int32_t cards;
        std::int32_t goldMin;
        std::int32_t goldMax;
    };
    const std::vector<Case> cases{
        {"a slot chest not started", "silver", 1, std::nullopt, 10'801, 4, 7, 8},
        {"a timer that ran out", "free", 1, -5.0, ChestData::TimerRanOut, 3, 5, 6},
        {"a running timer", "gold", 12, 100.0, 0, 35, 122, 140},
        {"a chest without gold", "epic", 3, -5.0, ChestData::TimerRanOut, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing time has to be written as a bare NULL, while a real one needs quotes around
        // it.
        const std::string ready = c.readyIn ? "'" + At(*c.readyIn) + "'" : "NULL";
        const std::int32_t id =
            Insert("INSERT INTO chests (user_id, kind, slot, ready_at, created_at) VALUES (1, '" + c.kind +
                   "', 1, " + ready + ", NULL)");
        // The chest refers to its owner, so the owner is declared first and outlives it.
        auto owner = std::make_shared<UserData>();
        owner->Rank = c.rank;
        ChestData chest(*owner);
        StubDataLoader::LoadChest(chest, Command(),
                                  One("SELECT * FROM chests WHERE id = " + std::to_string(id)));
        EXPECT_EQ(chest.Id, id);
        EXPECT_EQ(chest.Slot, 1);
        EXPECT_EQ(chest.secondsLeft, c.marker);
        EXPECT_EQ(chest.CardsCount, c.cards);
        EXPECT_EQ(chest.GoldMin, c.goldMin);
        EXPECT_EQ(chest.GoldMax, c.goldMax);
        EXPECT_EQ(chest.MaxBattlesWon, 7);
        // Without a creation time the chest was made now.
        EXPECT_EQ(chest.CreatedAt.Ticks, clock->now);
        // The INSERT names no price, so these two are what a chest without one reports.
        EXPECT_EQ(chest.CostAmount, 0);
        EXPECT_EQ(chest.CostCurrency, Currency::Gems);
    }
}

// Contents live in one table per part kind, keyed by the chest's id. The loader fills a list for
// each kind and ItemsData joins them, so one armor and one pilot give two items.
TEST_F(LoaderTest, AChestCarriesItsContentsAndPrice) {
    const std::int32_t id = Insert(
        "INSERT INTO chests (user_id, kind, created_at, cost_amount, cost_currency) VALUES (1, 'primal', '" +
        At(-60) + "', 120, 'gems')");
    Insert("INSERT INTO chest_has_armors (chest_id, armor_id, points, gold) VALUES (" + std::to_string(id) +
           ", 2, 3, 7)");
    Insert("INSERT INTO chest_has_pilots (chest_id, pilot_id, points) VALUES (" + std::to_string(id) +
           ", 9, 1)");
    auto owner = std::make_shared<UserData>();
    owner->Rank = 2;
    ChestData chest(*owner);
    StubDataLoader::LoadChest(chest, Command(), One("SELECT * FROM chests WHERE id = " + std::to_string(id)));
    EXPECT_EQ(chest.Kind, ChestKind::Primal);
    EXPECT_EQ(chest.CostAmount, 120);
    EXPECT_EQ(chest.CostCurrency, Currency::Gems);
    EXPECT_EQ(chest.CreatedAt.Ticks, clock->now - 60 * DateTime::TicksPerSecond);
    // The matcher also fixes the order and the number of entries: Legend has to be present with a
    // count of 0, not left out.
    EXPECT_THAT(*chest.GuaranteedCardsCount, ElementsAre(Pair(ItemRarity::Rare, 2), Pair(ItemRarity::Epic, 1),
                                                         Pair(ItemRarity::Legend, 0)));
    ASSERT_EQ(chest.ArmorsData->size(), 1u);
    const auto& armor = *chest.ArmorsData->front();
    EXPECT_EQ(armor.ItemData->Name, "RustArmor");
    // The part inside a chest is a catalog entry, hence level -1; the cards and gold it grants sit
    // on the wrapper around it.
    EXPECT_EQ(armor.ItemData->Level, -1);
    EXPECT_EQ(armor.Points, 3);
    EXPECT_EQ(armor.Gold, 7);
    ASSERT_EQ(chest.PilotsData->size(), 1u);
    // The pilot's row was inserted without a gold value, which loads as 0.
    EXPECT_EQ(chest.PilotsData->front()->Gold, 0);
    // A kind with no rows gives an empty list, not a null one, so callers can loop over it without
    // a check.
    EXPECT_TRUE(chest.LegsData->empty());
    EXPECT_EQ(chest.ItemsData().size(), 2u);
}

// Loading a player also writes: a closed slot chest beyond the three kept is deleted from the
// database. The score of 400 gives rank 2, as 400 / 380 is 1.
TEST_F(LoaderTest, ThePlayersRecordKeepsThreeClosedSlotChests) {
    const std::int32_t user = InsertUser(400);
    Insert("INSERT INTO mechs (user_id, name, level, points, hit_points, pilot_id) VALUES (" +
           std::to_string(user) + ", 'Mech', 1, 0, 100, 1)");
    Insert("INSERT INTO user_has_pilots (user_id, pilot_id, level, points) VALUES (" + std::to_string(user) +
           ", 1, 1, 1)");
    const std::string chest = "INSERT INTO chests (user_id, kind, slot, opened_at, cost_amount) VALUES (" +
                              std::to_string(user) + ", ";
    // The ids of four closed chests without a price, in insertion order. The first three must
    // survive in that order; the last, with slot -1, must be gone.
    std::vector<std::int32_t> closed;
    for (const char* values :
         {"'wood', 0, NULL, 0)", "'silver', 1, NULL, 0)", "'wood', 2, NULL, 0)", "'gold', -1, NULL, 0)"}) {
        closed.push_back(Insert(chest + values));
    }
    // These rows must stay out of the slot list for different reasons: the first is already opened
    // and only adds to the opened count, the second has a price, and the crown and free chests
    // have fields of their own.
    Insert(chest + "'wood', 0, '" + At(-10) + "', 0)");
    Insert(chest + "'silver', -1, NULL, 20)");
    const std::int32_t crown = Insert(chest + "'crown', -1, NULL, 0)");
    const std::int32_t free = Insert(chest + "'free', -1, NULL, 0)");

    auto record = std::make_shared<MyData>();
    StubDataLoader::LoadMyData(*record, Command(),
                               One("SELECT * FROM users WHERE id = " + std::to_string(user)));

    EXPECT_EQ(record->Rank, 2);
    EXPECT_EQ(record->Gems, 3);
    EXPECT_EQ(record->Gold, 4);
    EXPECT_TRUE(record->IsInTutorial);
    EXPECT_EQ(record->EquippedPilotData->Id, 1);
    // An equipped part the player does not own leaves the empty record.
    EXPECT_EQ(record->EquippedArmorData->Id, 0);
    ASSERT_EQ(record->SlotChestsData->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*record->SlotChestsData)[i]->Id, closed[i]);
        // Each kept chest points back at this very record, not at a copy, so later changes to the
        // player are visible through the chest.
        EXPECT_EQ((*record->SlotChestsData)[i]->userData.Get(), record.get());
    }
    // Count opens its own connection, so it sees the deletion only if it has been committed to the
    // file.
    EXPECT_EQ(Count("SELECT count(*) FROM chests WHERE id = " + std::to_string(closed[3])), 0);
    EXPECT_EQ(record->OpenedWoodSlotChestsCount, 1);
    ASSERT_NE(record->CrownChestData, nullptr);
    EXPECT_EQ(record->CrownChestData->Id, crown);
    ASSERT_NE(record->FreeChestData, nullptr);
    EXPECT_EQ(record->FreeChestData->Id, free);
    // The first list holds what the player owns, the second the whole catalog: no arm was given to
    // this player, yet ten are listed.
    EXPECT_EQ(record->PilotsData->size(), 1u);
    EXPECT_EQ(record->AllArmsData->size(), 10u);
}

// The attacker becomes side 1 and the defender side 2, whoever wins.
TEST_F(LoaderTest, ABattleLoadsBothSidesAndTheWinnersChest) {
    const std::int32_t attacker = InsertUser(100);
    const std::int32_t defender = InsertUser(200);
    // Stops after the two mech ids; each case supplies the remaining values from the arena onwards
    // and closes the bracket.
    const std::string battle =
        "INSERT INTO battles (attacker_id, defender_id, attacker_mech_id, defender_mech_id, arena, state, "
        "was_created_in_tutorial, bot_difficulty, winner_id, defender_score, defender_gold, chest_id) VALUES "
        "(" +
        std::to_string(attacker) + ", " + std::to_string(defender) + ", 1, 2, ";
    const std::int32_t chest = Insert("INSERT INTO chests (user_id, kind, slot) VALUES (" +
                                      std::to_string(defender) + ", 'wood', 0)");
    struct Case {
        std::string name;
        std::string values;
        std::int32_t winner;
        bool chest;
    };
    // A NULL winner loads as id 0. Both a NULL chest_id and -1 mean no chest, so the last case has
    // a winner and still leaves ChestData null.
    const std::vector<Case> cases{
        {"not finished", "'Pradera', 'started', 1, 0.5, NULL, 0, 0, NULL)", 0, false},
        {"won by the defender",
         "'Salar', 'finished', 0, 0.5, " + std::to_string(defender) + ", 30, 5, " + std::to_string(chest) +
             ")",
         defender, true},
        {"won without a chest", "'Savana', 'finished', 0, 0.5, " + std::to_string(defender) + ", 30, 5, -1)",
         defender, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t id = Insert(battle + c.values);
        BattleData data;
        StubDataLoader::LoadBattleData(data, Command(),
                                       One("SELECT * FROM battles WHERE id = " + std::to_string(id)));
        EXPECT_EQ(data.Id, id);
        EXPECT_EQ(data.WinnerId, c.winner);
        ASSERT_NE(data.UserData1, nullptr);
        ASSERT_NE(data.UserData2, nullptr);
        EXPECT_EQ(data.UserData1->Id, attacker);
        EXPECT_EQ(data.UserData2->Id, defender);
        EXPECT_EQ(data.BotDifficulty, 0.5f);
        EXPECT_EQ(data.ChestData != nullptr, c.chest);
        if (data.ChestData) {
            // The chest belongs to the loaded winner, here side 2, and shares that object instead
            // of loading the user again.
            EXPECT_EQ(data.ChestData->userData.Get(), data.UserData2.get());
            EXPECT_EQ(data.UserScore2, 30);
            EXPECT_EQ(data.UserGold2, 5);
        }
    }
}

// An offer row has a column per part kind, and an id that the catalog lacks is passed over: pilot
// 999 is skipped and armor 3 is taken.
TEST_F(LoaderTest, AShopOfferTakesTheFirstPartItsCatalogHas) {
    const std::string offer =
        "INSERT INTO shop_mech_items (user_id, pilot_id, armor_id, points, cost_currency, cost_amount, "
        "expired_at, "
        "bought_at) VALUES (1, ";
    struct Case {
        std::string name;
        std::string values;
        std::optional<std::string> part;
        ItemKind kind;
        bool bought;
    };
    const std::vector<Case> cases{
        {"an armor", "NULL, 3, 2, 'gold', 20, '" + At(3600) + "', NULL)", "BrassArmor", ItemKind::Armor,
         false},
        {"a missing pilot, then an armor", "999, 3, 2, 'gold', 20, '" + At(3600) + "', NULL)", "BrassArmor",
         ItemKind::Armor, false},
        {"a part the catalog lacks", "NULL, 999, 1, 'gems', 0, '" + At(3600) + "', '" + At(-1) + "')",
         std::nullopt, ItemKind::Pilot, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t id = Insert(offer + c.values);
        ShopMechItemData data;
        StubDataLoader::LoadShopMechItem(
            data, Command(), One("SELECT * FROM shop_mech_items WHERE id = " + std::to_string(id)));
        EXPECT_EQ(data.Id, id);
        EXPECT_EQ(data.ItemData ? data.ItemData->Name : std::nullopt, c.part);
        EXPECT_EQ(data.ItemKind, c.kind);
        // Bought follows from bought_at alone: NULL means still for sale, and a time means sold.
        EXPECT_EQ(data.Bought, c.bought);
        EXPECT_EQ(data.ExpiredAt.Ticks, clock->now + 3600 * DateTime::TicksPerSecond);
    }
}

// Columns absent from an older file must fall back to the record's defaults instead of failing the
// load. This runs through the service's start-up calls, so the queries that find the player and
// the chests have to cope with the old schema too.
TEST_F(LoaderTest, ADatabaseFromBeforeTheLaterColumnsStillLoads) {
    connection.reset();
    // The columns are dropped and the rows added before WakeUp, so the service meets the file
    // already in its old shape. Sql closes its connection on return.
    Sql("ALTER TABLE chests DROP COLUMN cost_amount;"
        "ALTER TABLE users DROP COLUMN is_in_tutorial;"
        "ALTER TABLE users DROP COLUMN bot_difficulty;"
        "INSERT INTO users (id, token, name, score, gems, gold, debug, play_time) "
        "VALUES (5, 'old-token', 'Veteran', 800, 1, 2, 1, 0);"
        "INSERT INTO mechs (user_id, name, level, points, hit_points, pilot_id, armor_id, leg_id, shield_id, "
        "arm_id, "
        "cannon_id) VALUES (5, 'Mech', 2, 30, 100, 1, 1, 1, 1, 1, 1);"
        "INSERT INTO user_has_pilots VALUES (5, 1, 1, 1); INSERT INTO user_has_armors VALUES (5, 1, 1, 1);"
        "INSERT INTO user_has_legs VALUES (5, 1, 1, 1); INSERT INTO user_has_shields VALUES (5, 1, 1, 1);"
        "INSERT INTO user_has_arms VALUES (5, 1, 1, 1); INSERT INTO user_has_cannons VALUES (5, 1, 1, 1);"
        "INSERT INTO chests (user_id, kind, slot) VALUES (5, 'wood', 0);"
        "INSERT INTO chests (user_id, kind, slot, opened_at) VALUES (5, 'wood', 1, '2024-01-01 "
        "00:00:00.000');"
        "INSERT INTO chests (user_id, kind) VALUES (5, 'crown');"
        "INSERT INTO chests (user_id, kind) VALUES (5, 'free');");
    WakeUp();
    SaveManager::Current().MyData = StorableAccount();
    // Has to equal the token of the row inserted above: it is what leads GetConfig to player 5.
    SaveManager::Current().MyData->Token = "old-token";
    Replies<ConfigData> replies;
    ASSERT_TRUE(Run(service->GetConfig(replies.Callback())));
    ASSERT_TRUE(replies.Only().Success());

    const auto record = player->record;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Id, 5);
    EXPECT_TRUE(record->Debug);
    // The two dropped user columns load as false and -1.
    EXPECT_FALSE(record->IsInTutorial);
    EXPECT_EQ(record->BotDifficulty, -1.0f);
    // Of the two wood chests one is opened, so it moves from the slot list to the opened count
    // below.
    ASSERT_EQ(record->SlotChestsData->size(), 1u);
    EXPECT_EQ(record->SlotChestsData->front()->CostAmount, 0);
    EXPECT_EQ(record->OpenedWoodSlotChestsCount, 1);
    EXPECT_NE(record->CrownChestData, nullptr);
    EXPECT_NE(record->FreeChestData, nullptr);
    EXPECT_EQ(record->ShopChestData1, nullptr);
}

}  // namespace
}  // namespace Velmor::Testing
