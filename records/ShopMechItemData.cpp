/*
 * Stores and restores one shop offer and answers whether the current account can afford it. The
 * offered part is held through a base pointer, so the stored kind decides which concrete record is
 * built when reading. Values read back are normalized where a bad one would matter, namely the
 * currency and the expiry time.
 */
#include "records/ShopMechItemData.h"

#include <algorithm>

#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"
#include "records/ArmData.h"
#include "records/CannonData.h"
#include "records/ChestData.h"
#include "records/DefensiveItemData.h"
#include "records/MyData.h"
#include "records/RecordServices.h"

namespace Velmor {

void ShopMechItemData::Serialize(Serialization::KeyBasedSerializer& serializer) const {
    serializer.AddInt("ItemKind", static_cast<std::int32_t>(ItemKind));
    // The part is written only for a defined kind, matching the reader, which creates none for
    // other kinds. For a defined kind ItemData must be set, because a missing nested record cannot
    // be written.
    if (IsDefined<Velmor::ItemKind>(static_cast<std::int32_t>(ItemKind))) {
        serializer.AddOther("ItemData", ItemData.get());
    }
    serializer.AddInt("Id", Id);
    serializer.AddInt("Points", Points);
    serializer.AddInt("CostAmount", CostAmount);
    serializer.AddInt("CostCurrency", static_cast<std::int32_t>(CostCurrency));
    serializer.AddDateTime("ExpiredAt", ExpiredAt);
    serializer.AddBool("Bought", Bought);
}

void ShopMechItemData::Deserialize(Serialization::KeyBasedDeserializer& deserializer) {
    // The kind has to be read before the part, since it selects the type to build. An unknown
    // number is kept as it is: 9 leaves ItemData empty and is written again as 9.
    const std::int32_t kind = deserializer.ReadInt("ItemKind", 0);
    ItemKind = static_cast<Velmor::ItemKind>(kind);
    switch (kind) {
        case 0:
            ItemData = deserializer.ReadOther<PilotData, std::shared_ptr<PilotData>>("ItemData");
            break;
        case 1:
            ItemData = deserializer.ReadOther<ArmorData, std::shared_ptr<ArmorData>>("ItemData");
            break;
        case 2:
            ItemData = deserializer.ReadOther<LegData, std::shared_ptr<LegData>>("ItemData");
            break;
        case 3:
            ItemData = deserializer.ReadOther<ShieldData, std::shared_ptr<ShieldData>>("ItemData");
            break;
        case 4:
            ItemData = deserializer.ReadOther<ArmData, std::shared_ptr<ArmData>>("ItemData");
            break;
        case 5:
            ItemData = deserializer.ReadOther<CannonData, std::shared_ptr<CannonData>>("ItemData");
            break;
        default:
            ItemData.reset();
            break;
    }
    Id = deserializer.ReadInt("Id", 0);
    Points = deserializer.ReadInt("Points", 0);
    CostAmount = deserializer.ReadInt("CostAmount", 0);
    const std::int32_t currency = deserializer.ReadInt("CostCurrency", 0);
    // A number outside the enum falls back to Gold, so CostCurrency holds a defined value after
    // reading.
    CostCurrency = IsDefined<Currency>(currency) ? static_cast<Currency>(currency) : Currency::Gold;
    const DateTime expired = deserializer.ReadDateTime("ExpiredAt", DateTime());
    // Ticks are forced into 0 to MaxTicks before the time is rebuilt as UTC; a stored -5, for
    // example, becomes 0.
    ExpiredAt = DateTime(std::clamp<std::int64_t>(expired.Ticks, 0, DateTime::MaxTicks), DateTime::Kind::Utc);
    Bought = deserializer.ReadBool("Bought", false);
}

std::int32_t ShopMechItemData::SecondsLeft() const {
    return SecondsUntil(ExpiredAt);
}

bool ShopMechItemData::CanBuy() const {
    const auto account = RecordServices::CurrentAccount().Current();
    if (!account) {
        return false;
    }
    // An exact balance is enough: 50 gems pay for a cost of 50. Only the balance is compared;
    // Bought and ExpiredAt play no part here.
    return CostCurrency == Currency::Gems ? account->Gems >= CostAmount : account->Gold >= CostAmount;
}

}  // namespace Velmor
