#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "records/RecordEnums.h"
#include "records/RecordServices.h"

namespace Velmor {

// An inclusive range of whole numbers.
struct IntRange {
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    bool operator==(const IntRange&) const = default;
};

// How the local back end sizes a chest by the player's rank: its cards, the cards guaranteed to be of
// a higher rarity, the planned rate of extra ones, its gold and gems. Every list is read for rank r at index
// min(length - 1, r - 1), so a short list repeats its last value for the higher ranks. A rank below 1 reads
// rank 1 (and says so in the log).
class EconomyTables {
public:
    static constexpr float GoldRangeMultiplier = 0.25f;

    static const std::map<ChestKind, std::vector<std::int32_t>>& CardCounts();
    // Pairs without a list count as 0; Wood has no entry.
    static const std::map<ChestKind, std::map<ItemRarity, std::vector<std::int32_t>>>&
    GuaranteedCardNumbers();
    // Epic and Legend chests have none and give no gold.
    static const std::map<ChestKind, std::vector<IntRange>>& GoldRanges();
    // The planned rate of extra cards above the guaranteed ones: for Rare and Epic the extra cards
    // per 1000 chests, for Legend the chests per extra legend card (0: none). Free, Silver, Gold,
    // Crown and Primal chests only.
    static const std::map<ChestKind, std::map<ItemRarity, std::vector<std::int32_t>>>& ExtraCardNumbers();
    // Gems of a chest, drawn uniformly; the kinds without a range give none.
    static const std::map<ChestKind, IntRange>& GemRanges();

    // A kind without a list is a programming error (std::out_of_range).
    static std::int32_t CardCount(ChestKind chestKind, std::int32_t userRank);
    // Empty for Wood; otherwise Rare, Epic and Legend, each 0 where the pair has no list.
    static std::map<ItemRarity, std::int32_t> GuaranteedCardsByRarity(ChestKind chestKind,
                                                                      std::int32_t userRank);
    // Callers test GoldRanges for the kind first; a kind without ranges is std::out_of_range.
    static IntRange GoldRange(ChestKind chestKind, std::int32_t userRank);
    // 0 where the pair has no list.
    static std::int32_t ExtraCardNumber(ChestKind chestKind, ItemRarity rarity, std::int32_t userRank);
};

// The card counts the records read (the player's donation limits), from the local back end's table.
class EconomyCardCounts : public ICardCountTable {
public:
    std::int32_t CardCount(ChestKind kind, std::int32_t rank) const override {
        return EconomyTables::CardCount(kind, rank);
    }
};

}  // namespace Velmor
