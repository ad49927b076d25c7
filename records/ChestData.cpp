/*
 * Turns back-end replies and stored data into chests and works out whether a chest is locked,
 * unlocking or ready. SetData reads a full reply and fixes ReadyAt against the clock; Serialize
 * and Deserialize carry a smaller set of fields. The state checks work from CostAmount, Kind,
 * secondsLeft and the time left until ReadyAt, so these have to be filled first. ItemsData merges
 * the reward lists into a cached, sorted view that SetData clears.
 */
#include "records/ChestData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ExtendString.h"
#include "core/Log.h"
#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"
#include "records/RecordServices.h"
#include "records/UserData.h"

namespace Velmor {

// The division drops the fraction toward zero: 1.9 seconds ahead gives 1, and 0.9 gives 0, which
// Unlocking takes as finished.
std::int32_t SecondsUntil(DateTime time) {
    // Both instants lie within 0001..9999, so the difference fits in 64 bits.
    const std::int64_t seconds =
        (time.Ticks - RecordServices::Clock().UtcNow().Ticks) / DateTime::TicksPerSecond;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        seconds, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

namespace {

// Just the number of array elements is used: each yields a default-built entry, and the content of
// the elements is not read.
template <typename T>
std::vector<std::shared_ptr<T>> Entries(const JsonNode& array) {
    std::vector<std::shared_ptr<T>> list;
    list.reserve(array.Count());
    for (std::size_t i = 0; i < array.Count(); ++i) {
        list.push_back(std::make_shared<T>());
    }
    return list;
}

std::int32_t DelayOf(ChestKind kind) {
    // A negative kind would wrap to a huge index here, so the single bound check below covers both
    // ends.
    const auto index = static_cast<std::size_t>(kind);
    return index < ChestData::ChestDelay.size() ? ChestData::ChestDelay[index] : 0;
}

}  // namespace

ChestData::ChestData(UserData& owner) {
    userData.Refer(owner);
}

void ChestData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Id = node["id"].AsInt();
    if (!node["kind"].IsPresent()) {
        node["kind"].Fail("missing");
    }
    Kind = node["kind"].AsEnum(ChestKind::Wood);
    Slot = node["slot"].AsInt();
    Delay = node["delay"].AsInt();
    Gems = node["gems"].AsInt();
    Gold = node["gold"].AsInt();
    if (const auto range = node["gold_range"]; range.Exists()) {
        if (!range.IsArray()) {
            range.Fail("must be an array");
        }
        GoldMin = range[0].AsInt();
        GoldMax = range[1].AsInt();
    } else {
        GoldMin = GoldMax = 0;
    }
    CardsCount = node["cards_count"].AsInt();
    AdsCount = node["ads_count"].AsInt();
    // A fresh map replaces the one from an earlier reply, so rarities missing from this reply
    // don't keep their old counts.
    GuaranteedCardsCount.emplace();
    const auto guaranteed = node["guaranteed_cards_count"];
    for (const auto& key : guaranteed.Keys()) {
        const auto rarity = ParseEnum<ItemRarity>(key);
        if (!rarity) {
            guaranteed.Fail("\"" + key + "\" is no rarity");
        }
        (*GuaranteedCardsCount)[*rarity] = guaranteed[key].AsInt();
    }
    PilotsData = Entries<ChestPilotData>(node["pilots"]);
    ArmorsData = Entries<ChestArmorData>(node["armors"]);
    LegsData = Entries<ChestLegData>(node["legs"]);
    ShieldsData = Entries<ChestShieldData>(node["shields"]);
    ArmsData = Entries<ChestArmData>(node["arms"]);
    CannonsData = Entries<ChestCannonData>(node["cannons"]);
    // The cached view still holds the entries of the previous lists, so it has to go once these
    // are replaced.
    itemsData.reset();
    BattlesWon = node["battles_won"].AsInt();
    MaxBattlesWon = node["max_battles_won"].AsInt();
    secondsLeft = node["seconds_left"].AsInt();
    // Two seconds are added to the reported time; for TimerRanOut, -2 + 2 gives 0 and ReadyAt
    // becomes the present moment. The widening comes before the sum, which could otherwise
    // overflow near the int32 maximum.
    const std::int64_t ticks = RecordServices::Clock().UtcNow().Ticks +
                               (static_cast<std::int64_t>(secondsLeft) + 2) * DateTime::TicksPerSecond;
    ReadyAt = DateTime(std::clamp<std::int64_t>(ticks, 0, DateTime::MaxTicks), DateTime::Kind::Utc);
    CostAmount = node["cost_amount"].AsInt();
    const auto currency = node["cost_currency"].AsString();
    if (!currency || currency->empty()) {
        node["cost_currency"].Fail("missing");
    }
    const auto parsed = ParseEnum<Currency>(ExtendString::ToCamelCase(*currency));
    if (!parsed) {
        node["cost_currency"].Fail("\"" + *currency + "\" is no currency");
    }
    CostCurrency = *parsed;
}

void ChestData::Serialize(Serialization::KeyBasedSerializer& serializer) const {
    serializer.AddInt("Kind", static_cast<std::int32_t>(Kind));
    serializer.AddInt("Slot", Slot);
    serializer.AddInt("BattlesWon", BattlesWon);
    serializer.AddInt("secondsLeft", secondsLeft);
    // The reader tells the not-started marker by the delay it knows, so the delay goes along.
    serializer.AddInt("Delay", Delay);
    // With either marker in secondsLeft no timer is running, so no ReadyAt is written. Deserialize
    // tests the same condition, and the two must stay in step.
    if (secondsLeft != TimerRanOut && !TimerNotStarted(Delay)) {
        serializer.AddDateTime("ReadyAt", ReadyAt);
    }
    serializer.AddDateTime("CreatedAt", CreatedAt);
    serializer.AddInt("CostAmount", CostAmount);
    serializer.AddInt("CostCurrency", static_cast<std::int32_t>(CostCurrency));
}

void ChestData::Deserialize(Serialization::KeyBasedDeserializer& deserializer) {
    const std::int32_t kind = deserializer.ReadInt("Kind", 0);
    if (!IsDefined<ChestKind>(kind)) {
        throw Serialization::SerializationError("chest kind " + std::to_string(kind) + " unknown");
    }
    Kind = static_cast<ChestKind>(kind);
    // Kind has to be known by now, as it picks the fallback delay. Delay in turn has to be set
    // before TimerNotStarted is asked: with a delay of 14400 the not-started marker is 14401.
    Delay = deserializer.ReadInt("Delay", DelayOf(Kind));
    Slot = deserializer.ReadInt("Slot", 0);
    BattlesWon = deserializer.ReadInt("BattlesWon", 0);
    secondsLeft = deserializer.ReadInt("secondsLeft", 0);
    if (secondsLeft != TimerRanOut && !TimerNotStarted(Delay)) {
        const DateTime readyAt = deserializer.ReadDateTime("ReadyAt", DateTime());
        ReadyAt =
            DateTime(std::clamp<std::int64_t>(readyAt.Ticks, 0, DateTime::MaxTicks), DateTime::Kind::Utc);
    }
    const DateTime created = deserializer.ReadDateTime("CreatedAt", DateTime());
    CreatedAt = DateTime(std::clamp<std::int64_t>(created.Ticks, 0, DateTime::MaxTicks), DateTime::Kind::Utc);
    CostAmount = deserializer.ReadInt("CostAmount", 0);
    const std::int32_t currency = deserializer.ReadInt("CostCurrency", 0);
    CostCurrency = IsDefined<Currency>(currency) ? static_cast<Currency>(currency) : Currency::Gold;
}

std::int32_t ChestData::SecondsLeft() const {
    return SecondsUntil(ReadyAt);
}

// A cost above 0, or the special -1, means not locked whatever the timer says. A Crown chest is
// held by missing wins, not by the timer marker. Its call to Unlocking can't loop, since Unlocking
// calls Locked for the other kinds only.
bool ChestData::Locked() const {
    if (CostAmount > 0 || CostAmount == -1) {
        return false;
    }
    if (Kind == ChestKind::Crown) {
        return !Unlocking() && BattlesWon < MaxBattlesWon;
    }
    return TimerNotStarted(Delay);
}

// The lock check is needed because SetData computes a ReadyAt even for a timer that hasn't
// started; without it such a chest would seem to be counting down.
bool ChestData::Unlocking() const {
    if (CostAmount == -1) {
        return false;
    }
    if (Kind != ChestKind::Crown && Locked()) {
        return false;
    }
    return SecondsLeft() > 0;
}

std::int32_t ChestData::OpenNowCost() const {
    const std::int32_t seconds = SecondsLeft();
    if (seconds <= 0) {
        return 0;
    }
    // 601 seconds give about 1.002, rounded up to 2; exactly 600 cost 1.
    return static_cast<std::int32_t>(std::ceil(static_cast<float>(seconds) / 600.0f));
}

std::int32_t ChestData::AdsPerChest() const {
    std::int64_t ads = 0;
    if (Kind == ChestKind::Gold) {
        ads = RecordServices::RemoteConfig().GetLongValue("ads_per_gold_chest");
    } else if (Kind == ChestKind::Silver) {
        ads = RecordServices::RemoteConfig().GetLongValue("ads_per_silver_chest");
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ads, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Later edits to the part lists don't show here until SetData drops the cache, which also ends the
// life of the returned vector.
const std::vector<std::shared_ptr<ChestItemData>>& ChestData::ItemsData() const {
    if (!itemsData) {
        std::vector<std::shared_ptr<ChestItemData>> all;
        auto add = [&](const auto& list) {
            if (list) {
                for (const auto& entry : *list) {
                    if (entry) {
                        all.push_back(entry);
                    }
                }
            }
        };
        add(PilotsData);
        add(ArmorsData);
        add(LegsData);
        add(ShieldsData);
        add(ArmsData);
        add(CannonsData);
        // Entries from a reply hold no part; they sort first instead of failing.
        auto rarity = [](const std::shared_ptr<ChestItemData>& e) {
            return e->ItemData ? static_cast<int>(e->ItemData->Rarity) : -1;
        };
        // The stable sort keeps entries with equal rarity and points in the order they were added,
        // pilots first and cannons last.
        std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) {
            if (rarity(a) != rarity(b)) {
                return rarity(a) < rarity(b);
            }
            return a->Points < b->Points;
        });
        itemsData = std::move(all);
    }
    return *itemsData;
}

}  // namespace Velmor
