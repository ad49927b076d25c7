#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "records/RecordEnums.h"
#include "records/ServerData.h"

namespace Velmor {

// One mech part: owned by the player, offered by a chest or the shop, or equipped by a rival.
// The stored form is a reference to a catalog part plus its progress (Id, Level, AccPoints).
class ItemData : public ServerData {
public:
    ItemData() = default;
    explicit ItemData(JsonConstruct) {}
    explicit ItemData(const JsonNode& node) { ItemData::SetData(node); }

    // Gold cost base and experience per rarity, used by the local back end.
    static constexpr std::array<std::int32_t, 4> gold{5, 50, 400, 5000};
    static constexpr std::array<std::int32_t, 4> xp{4, 6, 25, 250};

    std::int32_t Id = 0;
    ItemRarity Rarity = ItemRarity::Common;
    std::optional<std::string> Name = "Noname";
    std::int32_t Level = -1;
    std::int32_t MaxLevel = 2;
    std::int32_t Points = 200;
    std::int32_t AccPoints = 0;
    std::int32_t PointsToUpgrade = 500;
    std::int32_t GoldToUpgrade = 1000;
    bool IsNew = false;
    std::int32_t Gold = 0;
    std::int32_t XP = 0;

    void SetData(const JsonNode& node) override;
    void Serialize(Serialization::KeyBasedSerializer& serializer) const override;
    void Deserialize(Serialization::KeyBasedDeserializer& deserializer) override;

    virtual ItemKind CameraType() const { return ItemKind::Pilot; }
    // The number shown and compared for the part.
    virtual float ComparableValue() const { return 0; }
    // Any part record with the same Id, whatever its kind.
    virtual bool Equals(const ServerData* other) const;

    bool IsMaxLevel() const { return Level == MaxLevel; }
    bool HasPointsToUpgrade() const { return Points >= PointsToUpgrade; }

    // Rounds to two decimals, halves to the even neighbour, in double precision.
    static float RoundTwoDecimals(float value);
};

}  // namespace Velmor
