#pragma once

#include <memory>
#include <vector>

#include "records/OffensiveItemData.h"

namespace Velmor {

// The cannon; its one attack is the ranged attack chain.
class CannonData final : public OffensiveItemData {
public:
    CannonData() = default;
    explicit CannonData(JsonConstruct t) : OffensiveItemData(t) {}
    explicit CannonData(const JsonNode& node) : OffensiveItemData(JsonConstruct{}) { SetData(node); }

    ItemKind CameraType() const override { return ItemKind::Cannon; }
    // Built on first read and then the same list every time.
    const std::vector<PlayerAction>& RangedAttackChain() const;

private:
    mutable std::shared_ptr<const std::vector<PlayerAction>> rangedAttackChain;
};

}  // namespace Velmor
