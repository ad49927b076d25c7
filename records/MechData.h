/*
 * Holds the mech body's record, filled from a reply or from keyed storage, with field defaults
 * that stand until a fill replaces them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/ServerData.h"

namespace Velmor {

// The mech body; its name is also the name of the mech's model.
class MechData final : public ServerData {
public:
    MechData() = default;
    explicit MechData(JsonConstruct) {}
    explicit MechData(const JsonNode& node) { MechData::SetData(node); }

    std::int32_t Id = 0;
    std::optional<std::string> Name;
    float HitPoints = 0;
    std::int32_t Level = 1;
    std::int32_t Points = 0;
    std::int32_t AccPoints = 0;
    std::int32_t PointsToUpgrade = 10;
    std::int32_t GoldToUpgrade = 0;

    void SetData(const JsonNode& node) override;
    void Serialize(Serialization::KeyBasedSerializer& serializer) const override;
    void Deserialize(Serialization::KeyBasedDeserializer& deserializer) override;

    // Reaching the threshold is enough: with the defaults, 10 points allow an upgrade and 9 do
    // not.
    bool HasPointsToUpgrade() const { return Points >= PointsToUpgrade; }
};

}  // namespace Velmor
