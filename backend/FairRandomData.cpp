/*
 * Keeps shuffled bags of yes/no draws and a cursor into each, in two maps with the same chest kind
 * and rarity keys. The const readers go through Cell, which never inserts, while the writers use
 * operator[] and create a cell on first use. Pop ties them together: it checks with CanDraw, reads
 * at the cursor, and reshuffles through Reset once the bag is used up. Serialize and Deserialize
 * walk the same Kinds and Rarities and build their keys with BagKey.
 */
#include "backend/FairRandomData.h"

#include <string>

#include "core/ExtendList.h"
#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"

namespace Velmor {
namespace {

// Gives "entry[kind][rarity]". The enum names are part of the save format: renaming an enumerator
// would leave the bags of existing saves unfound.
std::string BagKey(std::string_view entry, ChestKind kind, ItemRarity rarity) {
    return std::string(entry) + "[" + std::string(EnumName(kind)) + "][" + std::string(EnumName(rarity)) +
           "]";
}

// A bag the maps lack is written as the empty one a reader would make of it.
template <typename Value>
const Value& Cell(const std::map<ChestKind, std::map<ItemRarity, Value>>& table, ChestKind kind,
                  ItemRarity rarity, const Value& none) {
    // Returns a reference into the table or to none, so none must live as long as the caller uses
    // the result.
    const auto row = table.find(kind);
    if (row == table.end()) {
        return none;
    }
    const auto cell = row->second.find(rarity);
    return cell == row->second.end() ? none : cell->second;
}

}  // namespace

FairRandomData::FairRandomData() {
    for (ChestKind kind : Kinds) {
        for (ItemRarity rarity : Rarities) {
            FairRandomArray[kind][rarity] = {false};
            FairRandomArrayIndex[kind][rarity] = 0;
        }
    }
}

const std::vector<bool>& FairRandomData::GetList(ChestKind chestKind, ItemRarity itemRarity) const {
    // Static because Cell may return a reference to it; a local would be gone by the time the
    // caller reads it.
    static const std::vector<bool> none;
    return Cell(FairRandomArray, chestKind, itemRarity, none);
}

void FairRandomData::SetList(ChestKind chestKind, ItemRarity itemRarity, const std::vector<bool>& newList) {
    FairRandomArray[chestKind][itemRarity] = newList.empty() ? std::vector<bool>{false} : newList;
}

std::int32_t FairRandomData::GetIndex(ChestKind chestKind, ItemRarity itemRarity) const {
    static const std::int32_t start = 0;
    return Cell(FairRandomArrayIndex, chestKind, itemRarity, start);
}

void FairRandomData::SetIndex(ChestKind chestKind, ItemRarity itemRarity, std::int32_t index) {
    FairRandomArrayIndex[chestKind][itemRarity] = index;
}

bool FairRandomData::CanDraw(ChestKind chestKind, ItemRarity itemRarity) const {
    const std::int32_t index = GetIndex(chestKind, itemRarity);
    // With three draws, cursors 0 to 2 can draw, while 3 and -1 cannot.
    return index >= 0 && static_cast<std::size_t>(index) < GetList(chestKind, itemRarity).size();
}

bool FairRandomData::Pop(ChestKind chestKind, ItemRarity itemRarity, RandomGenerator& random) {
    if (!CanDraw(chestKind, itemRarity)) {
        // Writing the bag back to itself turns an empty or missing one into a single false and
        // leaves any other unchanged, so the next Pop can draw.
        SetList(chestKind, itemRarity, GetList(chestKind, itemRarity));
        ResetIndex(chestKind, itemRarity);
        return false;
    }
    const std::vector<bool>& bag = FairRandomArray[chestKind][itemRarity];
    std::int32_t& index = FairRandomArrayIndex[chestKind][itemRarity];
    // The draw is copied out before Reset can reorder the bag. With {true, false, false} and
    // cursor 2 it is false; the cursor becomes 3, the size, so the bag is shuffled and the cursor
    // returns to 0.
    const bool draw = bag[static_cast<std::size_t>(index)];
    ++index;
    if (static_cast<std::size_t>(index) >= bag.size()) {
        Reset(chestKind, itemRarity, random);
    }
    return draw;
}

void FairRandomData::Reset(ChestKind chestKind, ItemRarity itemRarity, RandomGenerator& random) {
    ExtendList::Shuffle(FairRandomArray[chestKind][itemRarity], random);
    ResetIndex(chestKind, itemRarity);
}

void FairRandomData::Serialize(Serialization::KeyBasedSerializer& serializer) const {
    serializer.AddInt("UserRank", UserRank);
    const std::vector<bool> noDraws;
    const std::int32_t noCursor = 0;
    for (ChestKind kind : Kinds) {
        for (ItemRarity rarity : Rarities) {
            serializer.AddBoolList(BagKey("FairRandomArray", kind, rarity),
                                   Cell(FairRandomArray, kind, rarity, noDraws));
            serializer.AddInt(BagKey("FairRandomArrayIndex", kind, rarity),
                              Cell(FairRandomArrayIndex, kind, rarity, noCursor));
        }
    }
}

void FairRandomData::Deserialize(Serialization::KeyBasedDeserializer& deserializer) {
    UserRank = deserializer.ReadInt("UserRank", -1);
    for (ChestKind kind : Kinds) {
        for (ItemRarity rarity : Rarities) {
            // Stored as read, not through SetList, so an empty list stays empty until Pop or
            // SetList replaces it.
            FairRandomArray[kind][rarity] =
                deserializer.ReadBoolList(BagKey("FairRandomArray", kind, rarity));
            FairRandomArrayIndex[kind][rarity] =
                deserializer.ReadInt(BagKey("FairRandomArrayIndex", kind, rarity), 0);
        }
    }
}

}  // namespace Velmor
