#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "backend/FairRandomData.h"
#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "localbackend/StubDataService.h"
#include "tests/backend/BackendFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using Bags = StubDataService::CardBags;

std::size_t Trues(const std::vector<bool>& bag) {
    return static_cast<std::size_t>(std::count(bag.begin(), bag.end(), true));
}

// Bags as they come out of the refill for a rank, with the current rules.
Bags RefilledFor(std::int32_t rank, RandomGenerator& random) {
    Bags bags;
    StubDataService::GenerateNewFairRandomArrays(bags.Bags, rank, random);
    bags.Fixed = true;
    return bags;
}

// A bag refilled for a rank: its length and its extra cards.
struct BagCase {
    ChestKind kind;
    ItemRarity rarity;
    std::int32_t rank;
    std::size_t length;
    std::size_t trues;
};

TEST(FairCards, RefillingNewBagsGivesEachTheRateOfTheRank) {
    const std::vector<BagCase> cases{
        // Rare and Epic: extra cards per 1000 chests.
        {ChestKind::Free, ItemRarity::Rare, 2, 1000, 300},
        {ChestKind::Free, ItemRarity::Rare, 1, 1000, 0},
        {ChestKind::Free, ItemRarity::Epic, 2, 1000, 0},
        {ChestKind::Gold, ItemRarity::Epic, 5, 1000, 64},
        // The lists end at rank 13 or 14; the rank reads their last element from there.
        {ChestKind::Free, ItemRarity::Epic, 20, 1000, 70},
        {ChestKind::Primal, ItemRarity::Rare, 2, 1000, 666},
        // Legend: one extra card in that many chests; none below rank 4, and the bag keeps one blank.
        {ChestKind::Free, ItemRarity::Legend, 4, 4000, 1},
        {ChestKind::Silver, ItemRarity::Legend, 4, 7692, 1},
        {ChestKind::Crown, ItemRarity::Legend, 12, 54, 1},
        {ChestKind::Free, ItemRarity::Legend, 3, 1, 0},
    };
    for (const BagCase& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.kind)) + " " + std::string(EnumName(c.rarity)) + " rank " +
                     std::to_string(c.rank));
        RandomGenerator random(1);
        FairRandomData bags;
        StubDataService::GenerateNewFairRandomArrays(bags, c.rank, random);
        EXPECT_EQ(bags.UserRank, c.rank);
        EXPECT_EQ(bags.GetList(c.kind, c.rarity).size(), c.length);
        EXPECT_EQ(Trues(bags.GetList(c.kind, c.rarity)), c.trues);
        EXPECT_EQ(bags.GetIndex(c.kind, c.rarity), 0);
    }
    // The bags of Epic and Legend chests are stored but never drawn from, so never refilled.
    RandomGenerator random(1);
    FairRandomData bags;
    StubDataService::GenerateNewFairRandomArrays(bags, 6, random);
    EXPECT_EQ(bags.GetList(ChestKind::Epic, ItemRarity::Epic), std::vector<bool>{false});
    EXPECT_EQ(bags.GetList(ChestKind::Legend, ItemRarity::Legend), std::vector<bool>{false});
}

TEST(FairCards, ARankChangeKeepsTheUnreadRestOfABagInOrder) {
    struct Case {
        std::string name;
        std::int32_t from;
        std::int32_t to;
        std::size_t length;
        std::size_t trues;
    };
    // Free chests' rare bag: 300 at rank 2, 400 at rank 3, 0 at rank 9; Crown's legend bag: one in
    // 450 chests at rank 4, one in 236 at rank 5.
    const std::vector<Case> cases{{"the rate grows", 2, 3, 1000, 400},
                                  {"the rate falls", 3, 2, 1000, 300},
                                  {"the rate falls to nothing", 8, 9, 1000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomGenerator random(7);
        FairRandomData bags;
        StubDataService::GenerateNewFairRandomArrays(bags, c.from, random);
        for (int draw = 0; draw < 400; ++draw) {
            bags.Pop(ChestKind::Free, ItemRarity::Rare, random);
        }
        const std::vector<bool> before = bags.GetList(ChestKind::Free, ItemRarity::Rare);
        const std::vector<bool> rest(before.begin() + 400, before.end());

        StubDataService::GenerateNewFairRandomArrays(bags, c.to, random);
        const std::vector<bool>& after = bags.GetList(ChestKind::Free, ItemRarity::Rare);
        EXPECT_EQ(after.size(), c.length);
        EXPECT_EQ(Trues(after), c.trues);
        EXPECT_EQ(bags.GetIndex(ChestKind::Free, ItemRarity::Rare), 0);
        // The rest stays where it was, up to the first draw the new rate takes away.
        std::size_t kept = 0;
        for (std::size_t owed = 0; kept < rest.size() && (!rest[kept] || owed < c.trues); ++kept) {
            owed += rest[kept] ? 1 : 0;
        }
        EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(kept), after.begin()))
            << "the first " << kept << " unread draws moved";
    }

    // A legend bag shrinks to its new length and keeps the card it still owes.
    RandomGenerator random(3);
    FairRandomData bags;
    StubDataService::GenerateNewFairRandomArrays(bags, 4, random);
    std::vector<bool> owing(450, false);
    owing[100] = true;
    bags.SetList(ChestKind::Crown, ItemRarity::Legend, owing);
    StubDataService::GenerateNewFairRandomArrays(bags, 5, random);
    const std::vector<bool>& legend = bags.GetList(ChestKind::Crown, ItemRarity::Legend);
    EXPECT_EQ(legend.size(), 236u);
    EXPECT_EQ(Trues(legend), 1u);
    EXPECT_TRUE(legend[100]);
}

TEST(FairCards, EveryFullPassOfABagYieldsExactlyItsExtraCards) {
    for (const BagCase& c : std::vector<BagCase>{{ChestKind::Free, ItemRarity::Rare, 2, 1000, 300},
                                                 {ChestKind::Gold, ItemRarity::Epic, 5, 1000, 64},
                                                 {ChestKind::Crown, ItemRarity::Legend, 4, 450, 1}}) {
        SCOPED_TRACE(std::string(EnumName(c.kind)) + " " + std::string(EnumName(c.rarity)));
        RandomGenerator random(11);
        FairRandomData bags;
        StubDataService::GenerateNewFairRandomArrays(bags, c.rank, random);
        std::vector<std::vector<bool>> passes;
        for (int pass = 0; pass < 3; ++pass) {
            std::vector<bool> drawn;
            for (std::size_t draw = 0; draw < c.length; ++draw) {
                drawn.push_back(bags.Pop(c.kind, c.rarity, random));
            }
            EXPECT_EQ(Trues(drawn), c.trues);
            EXPECT_EQ(bags.GetIndex(c.kind, c.rarity), 0);
            passes.push_back(drawn);
        }
        // The bag is shuffled after each pass, not read again in the same order.
        if (c.trues > 1) {
            EXPECT_NE(passes[0], passes[1]);
        }
    }
}

TEST(FairCards, ADamagedBagIsRefilledBeforeADrawAndNeverReadPastItsEnd) {
    struct Case {
        std::string name;
        std::vector<bool> bag;
        std::int32_t cursor;
    };
    const std::vector<Case> cases{{"a cursor past the end", {true, false}, 7},
                                  {"a cursor at the end", {true, false}, 2},
                                  {"a negative cursor", {true, false}, -3},
                                  {"an empty bag", {}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomGenerator random(5);
        Bags bags = RefilledFor(2, random);
        bags.Bags.FairRandomArray[ChestKind::Free][ItemRarity::Rare] = c.bag;
        bags.Bags.SetIndex(ChestKind::Free, ItemRarity::Rare, c.cursor);
        EXPECT_FALSE(bags.Bags.CanDraw(ChestKind::Free, ItemRarity::Rare));

        // A draw straight from it gives nothing and leaves a bag that can draw.
        FairRandomData direct = bags.Bags;
        EXPECT_FALSE(direct.Pop(ChestKind::Free, ItemRarity::Rare, random));
        EXPECT_TRUE(direct.CanDraw(ChestKind::Free, ItemRarity::Rare));

        // Opening a chest refills it at the same rank first.
        StubDataService::EffectiveCardsByRarity(bags, ChestKind::Free, 2, random);
        EXPECT_TRUE(bags.Regenerated);
        EXPECT_EQ(bags.Bags.GetList(ChestKind::Free, ItemRarity::Rare).size(), 1000u);
        EXPECT_EQ(bags.Bags.GetIndex(ChestKind::Free, ItemRarity::Rare), 1);
    }
}

TEST(FairCards, TheCardsOfAChestFollowItsKindAndRank) {
    struct Case {
        std::string name;
        ChestKind kind;
        std::int32_t rank;
        std::map<ItemRarity, std::int32_t> cards;
        bool draws;
    };
    using R = ItemRarity;
    const std::vector<Case> cases{
        {"a wooden chest", ChestKind::Wood, 5, {{R::Common, 3}}, false},
        {"a free chest at rank 1",
         ChestKind::Free,
         1,
         {{R::Common, 3}, {R::Rare, 0}, {R::Epic, 0}, {R::Legend, 0}},
         true},
        {"a gold chest at rank 2",
         ChestKind::Gold,
         2,
         {{R::Common, 9}, {R::Rare, 2}, {R::Epic, 0}, {R::Legend, 0}},
         true},
        // The guaranteed cards exceed the card count, and common goes below zero.
        {"an epic chest at rank 1",
         ChestKind::Epic,
         1,
         {{R::Common, -1}, {R::Rare, 0}, {R::Epic, 1}, {R::Legend, 0}},
         false},
        {"a legend chest at rank 4",
         ChestKind::Legend,
         4,
         {{R::Common, 0}, {R::Rare, 0}, {R::Epic, 0}, {R::Legend, 1}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomGenerator random(2);
        Bags bags = RefilledFor(c.rank, random);
        const FairRandomData before = bags.Bags;
        EXPECT_EQ(StubDataService::EffectiveCardsByRarity(bags, c.kind, c.rank, random), c.cards);
        EXPECT_FALSE(bags.Regenerated);
        EXPECT_EQ(bags.Drawn, c.draws);
        if (!c.draws) {
            EXPECT_EQ(bags.Bags.FairRandomArrayIndex, before.FairRandomArrayIndex);
        }
    }

    // A chest draws once from each of its kind's three bags, and an extra card comes on top of the
    // guaranteed ones (Silver at rank 12: 18 cards, one rare guaranteed).
    RandomGenerator random(2);
    Bags bags = RefilledFor(12, random);
    const std::vector<bool> extraFirst{true, false, false};
    const std::vector<bool> blankFirst{false, true, false};
    bags.Bags.SetList(ChestKind::Silver, R::Rare, extraFirst);
    bags.Bags.SetList(ChestKind::Silver, R::Epic, extraFirst);
    bags.Bags.SetList(ChestKind::Silver, R::Legend, blankFirst);
    EXPECT_THAT(StubDataService::EffectiveCardsByRarity(bags, ChestKind::Silver, 12, random),
                ElementsAre(Pair(R::Common, 15), Pair(R::Rare, 2), Pair(R::Epic, 1), Pair(R::Legend, 0)));
    for (ItemRarity rarity : {R::Rare, R::Epic, R::Legend}) {
        EXPECT_EQ(bags.Bags.GetIndex(ChestKind::Silver, rarity), 1);
        EXPECT_EQ(bags.Bags.GetIndex(ChestKind::Gold, rarity), 0);
    }
}

TEST(FairCards, BagsAreRefilledWhenTheRankOrTheRulesChanged) {
    struct Case {
        std::string name;
        std::int32_t bagsRank;
        bool fixed;
        bool regenerated;
    };
    // A save game without "UserRank" reads -1, which no rank equals.
    const std::vector<Case> cases{{"the same rank", 3, true, false},
                                  {"another rank", 2, true, true},
                                  {"no rank stored", -1, true, true},
                                  {"bags from before the current rules", 3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomGenerator random(4);
        Bags bags = RefilledFor(3, random);
        bags.Bags.UserRank = c.bagsRank;
        bags.Fixed = c.fixed;
        // Even a wooden chest, which draws nothing, refills them.
        StubDataService::EffectiveCardsByRarity(bags, ChestKind::Wood, 3, random);
        EXPECT_EQ(bags.Regenerated, c.regenerated);
        EXPECT_TRUE(bags.Fixed);
        EXPECT_EQ(bags.Bags.UserRank, 3);
        EXPECT_FALSE(bags.Drawn);
    }
}

class FairCardsSaveTest : public BackendFixture {};

TEST_F(FairCardsSaveTest, RefilledBagsSurviveTheSaveFile) {
    RandomGenerator random(9);
    Bags bags = RefilledFor(7, random);
    for (int draw = 0; draw < 123; ++draw) {
        bags.Bags.Pop(ChestKind::Silver, ItemRarity::Legend, random);
    }
    SaveManager::Current().FairRandomData = std::make_unique<FairRandomData>(bags.Bags);
    SaveManager::Save(false);

    bool error = true;
    const auto stored = SaveGame::FromFile(SaveManager::SaveGamePath(), error);
    ASSERT_FALSE(error);
    ASSERT_NE(stored->FairRandomData, nullptr);
    EXPECT_EQ(stored->FairRandomData->UserRank, 7);
    EXPECT_EQ(stored->FairRandomData->FairRandomArray, bags.Bags.FairRandomArray);
    EXPECT_EQ(stored->FairRandomData->FairRandomArrayIndex, bags.Bags.FairRandomArrayIndex);
    EXPECT_EQ(stored->FairRandomData->GetIndex(ChestKind::Silver, ItemRarity::Legend), 123);
}

}  // namespace
}  // namespace Velmor::Testing
