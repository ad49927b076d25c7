/*
 * Runs part upgrades, card credits and clan card donations through the local backend and checks
 * the outcome in the database rows, and in many tests in the player record as well. Each test
 * starts from a newly created guest who also holds one card of a rare pilot. Tests set the stored
 * gold, cards and mech points with SQL, call the service, then read the same columns back through
 * small query helpers. Loops over cases share one guest, so a case that changes rows depends on
 * the SQL at the top of the next pass to reset them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

// A rare pilot of the catalog, granted to the guest where a test needs a rare part.
constexpr std::int32_t RarePilot = 4;

// Upgrades of the guest's parts and both sides of a clan card donation.
class UpgradesTest : public LocalBackendFixture {
protected:
    // The guest must exist before the insert, because the new row carries its id. If no guest came
    // back, both ids stay -1 instead of the null pointer being read here. The pilot row starts at
    // level 1 with one card, which the donation tests rely on.
    UpgradesTest() {
        WakeUp();
        guest = CreateGuest();
        userId = guest ? guest->Id : -1;
        Sql("INSERT INTO user_has_pilots (user_id, pilot_id, level, points) VALUES (" + Id() + ", " +
            std::to_string(RarePilot) + ", 1, 1)");
        armorId = guest ? guest->EquippedArmorData->Id : -1;
    }

    std::string Id() const { return std::to_string(userId); }
    // The part as the client names it: only its kind and id count.
    template <typename T>
    static std::shared_ptr<const ItemData> Part(std::int32_t id) {
        // These claims would pay for any upgrade: 1000 points and a price of zero. The refusals
        // for missing cards or gold therefore show that the stored rows were used and not the part
        // passed in.
        auto part = std::make_shared<T>();
        part->Id = id;
        // What the client believes does not decide.
        part->Points = 1000;
        part->GoldToUpgrade = 0;
        return part;
    }
    // With no reply, the failure is noted by the expectation and an empty response is returned, so
    // Only() is not asked for a reply that did not come.
    Response<ItemData> Upgrade(std::shared_ptr<const ItemData> part) {
        Replies<ItemData> replies;
        EXPECT_TRUE(Run(service->UpgradeItem(std::move(part), replies.Callback())));
        return replies.received.empty() ? Response<ItemData>() : replies.Only();
    }
    // A query that yields no value becomes -999, a number no test expects, so a missing row shows
    // up as a failed comparison.
    std::int64_t Stored(const std::string& sql) const { return Value(sql).value_or(-999); }
    std::int64_t Gold() const { return Stored("SELECT gold FROM users WHERE id = " + Id()); }
    std::int64_t MechLevel() const { return Stored("SELECT level FROM mechs WHERE user_id = " + Id()); }
    std::int64_t MechPoints() const { return Stored("SELECT points FROM mechs WHERE user_id = " + Id()); }
    std::int64_t ArmorLevel() const {
        return Stored("SELECT level FROM user_has_armors WHERE user_id = " + Id() +
                      " AND armor_id = " + std::to_string(armorId));
    }
    std::int64_t ArmorPoints() const {
        return Stored("SELECT points FROM user_has_armors WHERE user_id = " + Id() +
                      " AND armor_id = " + std::to_string(armorId));
    }
    std::int64_t PilotPoints(std::int32_t pilotId) const {
        return Stored("SELECT points FROM user_has_pilots WHERE user_id = " + Id() +
                      " AND pilot_id = " + std::to_string(pilotId));
    }

    std::shared_ptr<MyData> guest;
    std::int32_t userId = -1;
    std::int32_t armorId = -1;
};

TEST_F(UpgradesTest, AnUpgradeNeedsTheStoredCardsAndGoldAndRaisesTheLevelByOne) {
    // The guest's armor is common: a level costs 5 gold times 2^(level - 1) and gives the mech 4 points.
    struct Case {
        // Becomes the trace text, so a failure inside the loop says which case it belongs to.
        const char* name;
        std::int32_t level;
        std::int32_t cards;
        std::int32_t gold;
        // Empty: accepted.
        std::string code;
        // Gold taken by an accepted upgrade, 5 at level 1 and 10 at level 2; refused cases leave
        // it at 0 and don't read it.
        std::int32_t cost;
    };
    for (const Case& c : std::vector<Case>{{"two cards at level 1", 1, 2, 100, "", 5},
                                           {"exactly the gold", 1, 2, 5, "", 5},
                                           {"one card too few", 1, 1, 100, "not_enough_cards", 0},
                                           {"one gold too little", 1, 2, 4, "not_enough_gold", 0},
                                           {"six cards at level 2", 2, 6, 100, "", 10},
                                           {"five cards at level 2", 2, 5, 100, "not_enough_cards", 0}}) {
        SCOPED_TRACE(c.name);
        // An accepted case raises the level, spends gold and gives the mech points, so all of
        // these are set again before each upgrade. Otherwise the second case would start at level
        // 2.
        Sql("UPDATE user_has_armors SET level = " + std::to_string(c.level) +
            ", points = " + std::to_string(c.cards) + " WHERE user_id = " + Id() +
            "; UPDATE users SET gold = " + std::to_string(c.gold) + " WHERE id = " + Id() +
            "; UPDATE mechs SET level = 1, points = 0");
        // The counter runs on across the cases, so only its change is compared: one more after an
        // accepted upgrade, none after a refused one.
        const int installs = player->installs;
        const auto reply = Upgrade(Part<ArmorData>(armorId));
        if (c.code.empty()) {
            ASSERT_TRUE(reply.Success());
            // The reply is typed as the base ItemData; the cast proves that an armor came back,
            // and asserting on it stops the test before a null pointer is read.
            const auto* armor = dynamic_cast<const ArmorData*>(reply.Result.get());
            ASSERT_NE(armor, nullptr);
            EXPECT_EQ(armor->Id, armorId);
            EXPECT_EQ(armor->Level, c.level + 1);
            EXPECT_EQ(armor->AccPoints, c.cards);
            EXPECT_EQ(ArmorLevel(), c.level + 1);
            // The cards stay: the next level counts them from its base.
            EXPECT_EQ(ArmorPoints(), c.cards);
            EXPECT_EQ(Gold(), c.gold - c.cost);
            EXPECT_EQ(MechPoints(), 4);
            EXPECT_EQ(player->installs, installs + 1);
            EXPECT_EQ(player->record->Gold, c.gold - c.cost);
        } else {
            EXPECT_TRUE(reply.HttpError);
            EXPECT_EQ(reply.HttpErrorCode, c.code);
            EXPECT_EQ(reply.Result, nullptr);
            EXPECT_EQ(ArmorLevel(), c.level);
            EXPECT_EQ(ArmorPoints(), c.cards);
            EXPECT_EQ(Gold(), c.gold);
            EXPECT_EQ(MechPoints(), 0);
            EXPECT_EQ(player->installs, installs);
        }
    }
}

TEST_F(UpgradesTest, AnUpgradeOfAPartThePlayerDoesNotOwnIsRefused) {
    // Picks a pilot other than the equipped one: 10 if the guest wears 9, else 9. The rare pilot,
    // 4, is owned too and so can't serve here.
    const std::int32_t notOwned = guest->EquippedPilotData->Id == 9 ? 10 : 9;
    const auto reply = Upgrade(Part<PilotData>(notOwned));
    EXPECT_TRUE(reply.HttpError);
    EXPECT_EQ(reply.HttpErrorCode, "item_not_owned");
    EXPECT_EQ(Gold(), 100);
}

TEST_F(UpgradesTest, TheMechRisesALevelWhenAnUpgradesExperienceReachesItsGoal) {
    // The rare pilot gives 6 points; the goal of level L is a total of 10 * 2^L.
    struct Case {
        std::int32_t level;
        std::int32_t points;
        std::int32_t newLevel;
    };
    // The goal is 20 at level 1 and 40 at level 2, and reaching it exactly is enough: 13 + 6 = 19
    // stays at level 1, while 14 + 6 = 20 rises. At level 2, 30 + 6 = 36 stays and 34 + 6 = 40
    // rises to 3.
    for (const Case& c : std::vector<Case>{{1, 13, 1}, {1, 14, 2}, {1, 15, 2}, {2, 30, 2}, {2, 34, 3}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " with " + std::to_string(c.points));
        Sql("UPDATE user_has_pilots SET level = 1, points = 2 WHERE user_id = " + Id() +
            "; UPDATE users SET gold = 1000; UPDATE mechs SET level = " + std::to_string(c.level) +
            ", points = " + std::to_string(c.points));
        ASSERT_TRUE(Upgrade(Part<PilotData>(RarePilot)).Success());
        // Points are a running total: a rise in level does not subtract the goal, so 14 becomes 20
        // and not 0.
        EXPECT_EQ(MechPoints(), c.points + 6);
        EXPECT_EQ(MechLevel(), c.newLevel);
        EXPECT_EQ(Gold(), 1000 - 50);
        EXPECT_EQ(player->record->MechData->Level, c.newLevel);
    }
}

TEST_F(UpgradesTest, AddCardsCreditsOwnedPartsOnly) {
    const std::int32_t notOwned = guest->EquippedPilotData->Id == 9 ? 10 : 9;
    ASSERT_TRUE(Run(service->AddCards(Part<ArmorData>(armorId), 7)));
    // The armor starts with one card, so adding 7 gives 8.
    EXPECT_EQ(ArmorPoints(), 8);
    EXPECT_EQ(player->record->EquippedArmorData->AccPoints, 8);
    // The call still completes for a part the guest lacks, but it must not create a row for it.
    ASSERT_TRUE(Run(service->AddCards(Part<PilotData>(notOwned), 7)));
    EXPECT_EQ(Count("SELECT count(*) FROM user_has_pilots WHERE pilot_id = " + std::to_string(notOwned)), 0);
    // Cards are not taken back this way.
    ASSERT_TRUE(Run(service->AddCards(Part<ArmorData>(armorId), -3)));
    EXPECT_EQ(ArmorPoints(), 8);
}

TEST_F(UpgradesTest, ADonationTakesTheCardsAndCreditsNoMoreThanItEarns) {
    struct Case {
        const char* name;
        bool rare;
        // The stored values, and the totals the chat computed from the record it held.
        std::int32_t gold;
        std::int32_t askedGold;
        std::int32_t mechPoints;
        std::int32_t askedPoints;
        std::int32_t newGold;
        std::int32_t newPoints;
    };
    // A rare card earns 50 gold and 10 points, a common one 5 and 1. The new value is the asked
    // total, capped at stored plus earned and not lowered below what is stored. Stored 40, asked
    // 150: the cap is 90, so 90. Stored 200, asked 150: 200 stays. Points 9, asked 15: the cap is
    // 19, so 15.
    for (const Case& c :
         std::vector<Case>{{"a rare card", true, 100, 150, 5, 15, 150, 15},
                           {"a common card", false, 100, 105, 5, 6, 105, 6},
                           {"gold spent since the record", true, 40, 150, 5, 15, 90, 15},
                           {"gold won since the record", true, 200, 150, 9, 15, 200, 15},
                           {"a total asking for more than the card earns", false, 100, 500, 5, 50, 105, 6}}) {
        SCOPED_TRACE(c.name);
        // Every pilot of the guest gets five cards, so one donated card leaves 4 whichever pilot
        // the case picks.
        Sql("UPDATE user_has_pilots SET points = 5 WHERE user_id = " + Id() +
            "; UPDATE users SET gold = " + std::to_string(c.gold) +
            "; UPDATE mechs SET level = 1, points = " + std::to_string(c.mechPoints));
        const std::int32_t pilot = c.rare ? RarePilot : guest->EquippedPilotData->Id;
        ASSERT_TRUE(Run(service->DonateCard(Part<PilotData>(pilot), 1, c.askedGold, c.askedPoints)));
        EXPECT_EQ(PilotPoints(pilot), 4);
        EXPECT_EQ(Gold(), c.newGold);
        EXPECT_EQ(MechPoints(), c.newPoints);
        EXPECT_EQ(player->record->Gold, c.newGold);
    }
}

TEST_F(UpgradesTest, ADonationTheMechsGoalIsReachedByRaisesItsLevel) {
    Sql("UPDATE users SET gold = 100; UPDATE mechs SET level = 1, points = 15");
    // The stored 15 plus the 10 points of a rare card give the asked 25, which passes the level 1
    // goal of 20.
    ASSERT_TRUE(Run(service->DonateCard(Part<PilotData>(RarePilot), 1, 150, 25)));
    EXPECT_EQ(MechPoints(), 25);
    EXPECT_EQ(MechLevel(), 2);
}

TEST_F(UpgradesTest, ADonationOfNoCardsOfMoreCardsThanHeldOrOfAPartNotOwnedChangesNothing) {
    const std::int32_t notOwned = guest->EquippedPilotData->Id == 9 ? 10 : 9;
    // The rare pilot holds one card, so an amount of 2 is one too many. No reset is needed between
    // passes, since each must leave the rows as they were.
    for (const auto& [part, amount] : std::vector<std::pair<std::shared_ptr<const ItemData>, std::int32_t>>{
             {Part<PilotData>(notOwned), 1},
             {Part<PilotData>(RarePilot), 0},
             {Part<PilotData>(RarePilot), 2}}) {
        // The asked totals lie far above the stored 100 gold and 0 points, so any credit given by
        // mistake would show.
        ASSERT_TRUE(Run(service->DonateCard(part, amount, 1000, 1000)));
        EXPECT_EQ(Gold(), 100);
        EXPECT_EQ(MechPoints(), 0);
        EXPECT_EQ(PilotPoints(RarePilot), 1);
    }
}

}  // namespace
}  // namespace Velmor::Testing
