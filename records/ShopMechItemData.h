#pragma once

#include <cstdint>
#include <memory>

#include "core/DateTime.h"
#include "records/ItemData.h"
#include "records/RecordEnums.h"
#include "records/ServerData.h"

namespace Velmor {

// One part offer of the daily shop; only the local back end makes them.
class ShopMechItemData final : public ServerData {
public:
    std::shared_ptr<Velmor::ItemData> ItemData;
    std::int32_t Id = 0;
    std::int32_t Points = 0;
    std::int32_t CostAmount = 0;
    Currency CostCurrency = Currency::Gold;
    DateTime ExpiredAt;
    bool Bought = false;
    Velmor::ItemKind ItemKind = Velmor::ItemKind::Pilot;

    void Serialize(Serialization::KeyBasedSerializer& serializer) const override;
    void Deserialize(Serialization::KeyBasedDeserializer& deserializer) override;

    std::int32_t SecondsLeft() const;
    // The current account can pay for it.
    bool CanBuy() const;
};

}  // namespace Velmor
