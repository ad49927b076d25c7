/*
 * Holds the chest tables as constant data and answers lookups by chest kind, rarity and rank. Each
 * table is a function-local static, built on the first call and alive until the program ends, so
 * the returned references stay valid. Lookups go through AtRank, which fits the rank to the list's
 * length. CardCount and GoldRange throw for a kind without an entry, while the guaranteed and
 * extra card lookups treat a missing list as 0.
 */
#include "localbackend/EconomyTables.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/EnumNames.h"
#include "engine/Logger.h"

namespace Velmor {
namespace {

// Reads the entry for a rank counted from 1 and repeats the last one beyond the end. With the 12
// Free card counts, rank 5 reads index 4 and gives 7, and rank 20 reads min(11, 19) = 11 and gives
// 14.
template <typename T>
const T& AtRank(const std::vector<T>& list, std::int32_t rank, std::string_view table) {
    // Must come before the lookup: with no entries, size() - 1 would wrap to a huge index.
    if (list.empty()) {
        throw std::out_of_range(std::string(table) + ": an empty list");
    }
    // Raising the rank before the unsigned cast matters. Rank 0 would otherwise wrap around to a
    // huge number, and min would then pick the last entry, giving the lowest player the highest
    // rank's value.
    if (rank < 1) {
        Engine::Logger::Warning(std::string(table) + ": rank " + std::to_string(rank) +
                                " below 1, reading rank 1");
        rank = 1;
    }
    return list[std::min(list.size() - 1, static_cast<std::size_t>(rank) - 1)];
}

// Returns a reference into the table, so the table must outlive the result; the static tables here
// do. The name serves only the error message.
template <typename Map>
const auto& ForKind(const Map& table, ChestKind kind, std::string_view name) {
    const auto found = table.find(kind);
    if (found == table.end()) {
        throw std::out_of_range(std::string(name) + ": no entry for chest kind " +
                                std::string(EnumName(kind)));
    }
    return found->second;
}

}  // namespace

const std::map<ChestKind, std::vector<std::int32_t>>& EconomyTables::CardCounts() {
    static const std::map<ChestKind, std::vector<std::int32_t>> table{
        {ChestKind::Wood, {3}},
        {ChestKind::Free, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {ChestKind::Silver, {4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 16, 18}},
        {ChestKind::Gold, {8, 11, 14, 16, 18, 21, 23, 26, 28, 30, 33, 35}},
        {ChestKind::Crown, {10, 16, 21, 26, 31, 36, 40, 45, 50, 55, 60, 64}},
        {ChestKind::Primal, {10, 16, 21, 26, 31, 36, 40, 45, 50, 55, 60, 64}},
        {ChestKind::Epic, {0, 0, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15}},
        {ChestKind::Legend, {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    return table;
}

// Lists may be longer than those in CardCounts, as each is clamped to its own length. For Silver
// at rank 13 the Rare entry still rises to 2, while the card count stays at its twelfth value, 18.
const std::map<ChestKind, std::map<ItemRarity, std::vector<std::int32_t>>>&
EconomyTables::GuaranteedCardNumbers() {
    using R = ItemRarity;
    static const std::map<ChestKind, std::map<ItemRarity, std::vector<std::int32_t>>> table{
        {ChestKind::Free, {{R::Rare, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}}}},
        {ChestKind::Silver, {{R::Rare, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2}}}},
        {ChestKind::Gold, {{R::Rare, {0, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8, 8}}}},
        {ChestKind::Crown, {{R::Rare, {1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10, 11}}}},
        {ChestKind::Primal,
         {{R::Rare, {1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10, 11}},
          {R::Epic, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}}},
        {ChestKind::Epic, {{R::Epic, {1, 1, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15}}}},
        {ChestKind::Legend, {{R::Legend, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}}},
    };
    return table;
}

// Wood's single range applies at every rank. A list added here needs at least one range, or AtRank
// throws.
const std::map<ChestKind, std::vector<IntRange>>& EconomyTables::GoldRanges() {
    static const std::map<ChestKind, std::vector<IntRange>> table{
        {ChestKind::Wood, {{6, 18}}},
        {ChestKind::Free,
         {{21, 24},
          {28, 32},
          {35, 40},
          {42, 48},
          {49, 56},
          {56, 64},
          {63, 72},
          {70, 80},
          {77, 88},
          {84, 96},
          {91, 104},
          {98, 112}}},
        {ChestKind::Silver,
         {{28, 32},
          {35, 40},
          {49, 56},
          {56, 64},
          {63, 72},
          {70, 80},
          {84, 96},
          {91, 104},
          {98, 112},
          {105, 120},
          {112, 128},
          {126, 144}}},
        {ChestKind::Gold,
         {{112, 128},
          {154, 176},
          {196, 224},
          {224, 256},
          {252, 288},
          {294, 336},
          {322, 368},
          {364, 416},
          {392, 448},
          {420, 480},
          {462, 528},
          {490, 560}}},
        {ChestKind::Crown,
         {{224, 256},
          {308, 352},
          {378, 432},
          {448, 512},
          {518, 592},
          {588, 672},
          {644, 736},
          {714, 816},
          {784, 896},
          {854, 976},
          {924, 1056},
          {980, 1120}}},
        {ChestKind::Primal,
         {{246, 281},
          {339, 387},
          {416, 465},
          {493, 563},
          {570, 651},
          {647, 739},
          {708, 809},
          {785, 897},
          {862, 984},
          {939, 1071},
          {1016, 1159},
          {1078, 1230}}},
    };
    return table;
}

// The Rare rates continue the guaranteed numbers, so change both together. A Free chest has 0
// guaranteed and 900 per 1000 extra at rank 8, then 1 guaranteed and 0 extra at rank 9, then 1 and
// 100 at rank 10: an average of 0.9, 1.0 and 1.1 rare cards.
const std::map<ChestKind, std::map<ItemRarity, std::vector<std::int32_t>>>&
EconomyTables::ExtraCardNumbers() {
    using R = ItemRarity;
    // Shared by Crown and Primal, and declared before the table because the table copies it when
    // built. At rank 4 the Epic value 174 means 174 cards per 1000 chests, but the Legend value
    // 450 means one card per 450 chests, so a smaller Legend number gives more cards.
    static const std::map<ItemRarity, std::vector<std::int32_t>> crown{
        {R::Rare, {0, 666, 484, 303, 121, 939, 757, 575, 393, 212, 30, 848, 666}},
        {R::Epic, {0, 0, 133, 174, 215, 256, 296, 337, 378, 419, 460, 501, 542, 583}},
        {R::Legend, {0, 0, 0, 450, 236, 160, 121, 97, 81, 70, 61, 54}}};
    static const std::map<ChestKind, std::map<ItemRarity, std::vector<std::int32_t>>> table{
        {ChestKind::Free,
         {{R::Rare, {0, 300, 400, 500, 600, 700, 800, 900, 0, 100, 199, 300, 399}},
          {R::Epic, {0, 0, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70}},
          {R::Legend, {0, 0, 0, 4000, 2030, 1360, 1023, 819, 683, 586, 513, 456}}}},
        {ChestKind::Silver,
         {{R::Rare, {0, 444, 585, 727, 868, 10, 151, 292, 434, 575, 717, 858, 0}},
          {R::Epic, {0, 0, 8, 10, 13, 15, 18, 20, 23, 25, 28, 30, 33, 36}},
          {R::Legend, {0, 0, 0, 7692, 3940, 2649, 1995, 1600, 1335, 1146, 1003, 892}}}},
        {ChestKind::Gold,
         {{R::Rare, {0, 0, 613, 227, 840, 454, 68, 681, 295, 909, 522, 136, 750}},
          {R::Epic, {0, 0, 40, 52, 64, 76, 89, 101, 113, 125, 138, 150, 162, 175}},
          {R::Legend, {0, 0, 0, 1492, 787, 534, 404, 325, 272, 234, 205, 182}}}},
        {ChestKind::Crown, crown},
        {ChestKind::Primal, crown},
    };
    return table;
}

const std::map<ChestKind, IntRange>& EconomyTables::GemRanges() {
    static const std::map<ChestKind, IntRange> table{{ChestKind::Free, {2, 3}}, {ChestKind::Crown, {2, 4}}};
    return table;
}

std::int32_t EconomyTables::CardCount(ChestKind chestKind, std::int32_t userRank) {
    return AtRank(ForKind(CardCounts(), chestKind, "CardCounts"), userRank, "CardCounts");
}

// Looks the kind up with find instead of ForKind, so a kind missing from the table yields zeros
// and no exception. Primal at rank 1 gives Rare 1, Epic 1 and Legend 0.
std::map<ItemRarity, std::int32_t> EconomyTables::GuaranteedCardsByRarity(ChestKind chestKind,
                                                                          std::int32_t userRank) {
    std::map<ItemRarity, std::int32_t> cards;
    if (chestKind == ChestKind::Wood) {
        return cards;
    }
    const auto& table = GuaranteedCardNumbers();
    const auto kind = table.find(chestKind);
    for (ItemRarity rarity : {ItemRarity::Rare, ItemRarity::Epic, ItemRarity::Legend}) {
        std::int32_t count = 0;
        if (kind != table.end()) {
            if (const auto list = kind->second.find(rarity); list != kind->second.end()) {
                count = AtRank(list->second, userRank, "GuaranteedCardNumbers");
            }
        }
        // Stored even when 0, so for kinds other than Wood the caller finds all three rarities in
        // the map.
        cards[rarity] = count;
    }
    return cards;
}

IntRange EconomyTables::GoldRange(ChestKind chestKind, std::int32_t userRank) {
    return AtRank(ForKind(GoldRanges(), chestKind, "GoldRanges"), userRank, "GoldRanges");
}

// A 0 can come from a missing list or from the list itself, as for Silver Legend at ranks 1 to 3
// before 7692 at rank 4. Code that divides by a Legend value must test for 0 first.
std::int32_t EconomyTables::ExtraCardNumber(ChestKind chestKind, ItemRarity rarity, std::int32_t userRank) {
    const auto& table = ExtraCardNumbers();
    const auto kind = table.find(chestKind);
    if (kind == table.end()) {
        return 0;
    }
    const auto list = kind->second.find(rarity);
    return list == kind->second.end() ? 0 : AtRank(list->second, userRank, "ExtraCardNumbers");
}

}  // namespace Velmor
