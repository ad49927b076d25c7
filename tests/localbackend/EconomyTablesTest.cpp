/*
 * These tests pin the chest tables that turn a chest kind and a rank into a card count, guaranteed
 * cards by rarity and a gold range. They check chosen entries and the edges of the lookups: ranks
 * outside a list, kinds without an entry and unknown kinds. The calls are static and need no
 * setup, so the tests don't depend on each other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "localbackend/EconomyTables.h"

namespace Velmor::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

TEST(EconomyTablesTest, CardCountsByRank) {
    struct Case {
        ChestKind kind;
        std::int32_t rank;
        std::int32_t cards;
    };
    const std::vector<Case> cases{
        {ChestKind::Gold, 12, 35},
        // Ranks beyond a list repeat its last value.
        {ChestKind::Gold, 13, 35},
        {ChestKind::Silver, 7, 12},
        {ChestKind::Epic, 2, 0},
        {ChestKind::Legend, 4, 1},
        // Not a valid rank: read as rank 1.
        {ChestKind::Free, 0, 3},
    };
    // Wooden chests give the same count at each of the twelve ranks; the streamed rank tells which
    // one failed.
    for (std::int32_t rank = 1; rank <= 12; ++rank) {
        EXPECT_EQ(EconomyTables::CardCount(ChestKind::Wood, rank), 3) << rank;
    }
    for (const Case& c : cases) {
        EXPECT_EQ(EconomyTables::CardCount(c.kind, c.rank), c.cards)
            << EnumName(c.kind) << " at rank " << c.rank;
    }
    // A kind outside the table throws, unlike a rank outside its list, which is brought back into
    // range.
    EXPECT_THROW(EconomyTables::CardCount(static_cast<ChestKind>(42), 1), std::out_of_range);
}

TEST(EconomyTablesTest, GuaranteedCardsByRarity) {
    // A wooden chest gives an empty map, while a free chest at rank 1 lists all three rarities
    // with 0. Callers can't rely on an entry being there.
    EXPECT_THAT(EconomyTables::GuaranteedCardsByRarity(ChestKind::Wood, 5), IsEmpty());
    EXPECT_THAT(
        EconomyTables::GuaranteedCardsByRarity(ChestKind::Free, 1),
        ElementsAre(Pair(ItemRarity::Rare, 0), Pair(ItemRarity::Epic, 0), Pair(ItemRarity::Legend, 0)));
    // The same kind gains a guaranteed rare card at a higher rank: 0 at rank 1, 1 at rank 9.
    EXPECT_THAT(
        EconomyTables::GuaranteedCardsByRarity(ChestKind::Free, 9),
        ElementsAre(Pair(ItemRarity::Rare, 1), Pair(ItemRarity::Epic, 0), Pair(ItemRarity::Legend, 0)));
    EXPECT_THAT(
        EconomyTables::GuaranteedCardsByRarity(ChestKind::Primal, 12),
        ElementsAre(Pair(ItemRarity::Rare, 10), Pair(ItemRarity::Epic, 1), Pair(ItemRarity::Legend, 0)));
    // The epic list is one element shorter than the others.
    EXPECT_THAT(
        EconomyTables::GuaranteedCardsByRarity(ChestKind::Epic, 13),
        ElementsAre(Pair(ItemRarity::Rare, 0), Pair(ItemRarity::Epic, 15), Pair(ItemRarity::Legend, 0)));
    EXPECT_THAT(
        EconomyTables::GuaranteedCardsByRarity(ChestKind::Legend, 1),
        ElementsAre(Pair(ItemRarity::Rare, 0), Pair(ItemRarity::Epic, 0), Pair(ItemRarity::Legend, 1)));
}

TEST(EconomyTablesTest, GoldRanges) {
    // The parentheses around IntRange are needed: the preprocessor would otherwise split the macro
    // arguments at the comma inside the braces.
    EXPECT_EQ(EconomyTables::GoldRange(ChestKind::Free, 1), (IntRange{21, 24}));
    EXPECT_EQ(EconomyTables::GoldRange(ChestKind::Wood, 9), (IntRange{6, 18}));
    EXPECT_EQ(EconomyTables::GoldRange(ChestKind::Primal, 12), (IntRange{1078, 1230}));
    EXPECT_FALSE(EconomyTables::GoldRanges().contains(ChestKind::Epic));
    EXPECT_FALSE(EconomyTables::GoldRanges().contains(ChestKind::Legend));
    // Looking up a kind without gold throws instead of giving an empty range, so a caller has to
    // know that the kind has one.
    EXPECT_THROW(EconomyTables::GoldRange(ChestKind::Epic, 1), std::out_of_range);
    // Every kind with gold has a range per rank, each with its ends in order.
    for (const auto& [kind, ranges] : EconomyTables::GoldRanges()) {
        // A list holds either a single range or twelve; another length would mean a missing or
        // surplus rank.
        EXPECT_TRUE(ranges.size() == 1 || ranges.size() == 12) << EnumName(kind);
        for (const IntRange& range : ranges) {
            // Equal ends are allowed and describe a fixed amount.
            EXPECT_LE(range.Min, range.Max) << EnumName(kind);
        }
    }
}

}  // namespace
}  // namespace Velmor::Testing
