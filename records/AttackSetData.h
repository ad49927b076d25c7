#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/AttackData.h"

namespace Velmor {

// A named group of an arm's attacks ("Down" for the light chain, "Up" for the heavy one).
class AttackSetData : public ServerData {
public:
    AttackSetData() = default;
    explicit AttackSetData(JsonConstruct) {}
    explicit AttackSetData(const JsonNode& node) { AttackSetData::SetData(node); }

    std::int32_t Id = 0;
    std::optional<std::string> Name;
    std::vector<std::unique_ptr<AttackData>> AttacksData;

    void SetData(const JsonNode& node) override;
};

}  // namespace Velmor
