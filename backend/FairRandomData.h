#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/serialization/IKeyBasedSerializable.h"
#include "records/RecordEnums.h"

namespace Velmor {

// The fair-random card bags of the chest economy, kept in the save game: per chest kind (all but
// Wood) and rarity (all but Common) a bag of draws (true: an extra card) and the cursor of the next
// draw. Drawing and refilling belong to the local back end; this is the stored state.
class FairRandomData final : public Serialization::IKeyBasedSerializable {
public:
    static constexpr std::array<ChestKind, 7> Kinds{ChestKind::Free,  ChestKind::Silver, ChestKind::Gold,
                                                    ChestKind::Crown, ChestKind::Primal, ChestKind::Epic,
                                                    ChestKind::Legend};
    static constexpr std::array<ItemRarity, 3> Rarities{ItemRarity::Rare, ItemRarity::Epic,
                                                        ItemRarity::Legend};

    // Every bag holds one empty draw, every cursor is 0.
    FairRandomData();

    std::int32_t UserRank = 0;
    std::map<ChestKind, std::map<ItemRarity, std::vector<bool>>> FairRandomArray;
    std::map<ChestKind, std::map<ItemRarity, std::int32_t>> FairRandomArrayIndex;

    void Serialize(Serialization::KeyBasedSerializer& serializer) const override;
    void Deserialize(Serialization::KeyBasedDeserializer& deserializer) override;
};

}  // namespace Velmor
