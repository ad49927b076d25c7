#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/RandomGenerator.h"
#include "core/serialization/IKeyBasedSerializable.h"
#include "records/RecordEnums.h"

namespace Velmor {

// The fair-random card bags of the chest economy, kept in the save game: per chest kind (all but
// Wood) and rarity (all but Common) a bag of draws (true: an extra card) and the cursor of the next
// draw. A bag of length L with w draws true yields exactly w extra cards in every L draws. Refilling
// a bag for the player's rank belongs to the local back end.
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

    // The bag; empty when the maps lack it.
    const std::vector<bool>& GetList(ChestKind chestKind, ItemRarity itemRarity) const;
    // Replaces the bag with a copy, or with a single empty draw when the list is empty: a bag is
    // never left empty.
    void SetList(ChestKind chestKind, ItemRarity itemRarity, const std::vector<bool>& newList);
    std::int32_t GetIndex(ChestKind chestKind, ItemRarity itemRarity) const;
    void SetIndex(ChestKind chestKind, ItemRarity itemRarity, std::int32_t index);
    void ResetIndex(ChestKind chestKind, ItemRarity itemRarity) { SetIndex(chestKind, itemRarity, 0); }
    // The bag holds draws and its cursor points at one of them. A save game from outside may hold
    // an empty bag or a cursor past its end; such a bag must be refilled before a draw.
    bool CanDraw(ChestKind chestKind, ItemRarity itemRarity) const;
    // The draw at the cursor; the cursor moves on, and a bag read to its end is shuffled and read
    // again from the start. A bag that cannot draw gives false and starts over, never reading past
    // its end.
    bool Pop(ChestKind chestKind, ItemRarity itemRarity, RandomGenerator& random = RandomGenerator::Shared());
    // Shuffles the whole bag and puts the cursor at its start.
    void Reset(ChestKind chestKind, ItemRarity itemRarity,
               RandomGenerator& random = RandomGenerator::Shared());

    void Serialize(Serialization::KeyBasedSerializer& serializer) const override;
    void Deserialize(Serialization::KeyBasedDeserializer& deserializer) override;
};

}  // namespace Velmor
