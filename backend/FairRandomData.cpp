#include "backend/FairRandomData.h"

#include <string>

#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"

namespace Velmor {
namespace {

std::string BagKey(std::string_view entry, ChestKind kind, ItemRarity rarity) {
    return std::string(entry) + "[" + std::string(EnumName(kind)) + "][" + std::string(EnumName(rarity)) +
           "]";
}

// A bag the maps lack is written as the empty one a reader would make of it.
template <typename Value>
const Value& Cell(const std::map<ChestKind, std::map<ItemRarity, Value>>& table, ChestKind kind,
                  ItemRarity rarity, const Value& none) {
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
            FairRandomArray[kind][rarity] =
                deserializer.ReadBoolList(BagKey("FairRandomArray", kind, rarity));
            FairRandomArrayIndex[kind][rarity] =
                deserializer.ReadInt(BagKey("FairRandomArrayIndex", kind, rarity), 0);
        }
    }
}

}  // namespace Velmor
