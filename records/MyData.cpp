/*
 * Fills the player's account from a reply, saves it to keyed storage and restores it, and answers
 * card-request questions. A reply acts as a partial update for lists, chests and invites: a key
 * that is absent or null keeps what is held. The plain values read here are overwritten each time,
 * so a reply without "gold" sets Gold to 0. A restore replaces every field it names and leaves no
 * list unset, so a restored account can be saved again. Donation limits come from the current
 * account in RecordServices, not from this object.
 */
#include "records/MyData.h"

#include "core/Log.h"
#include "core/serialization/KeyBasedDeserializer.h"
#include "core/serialization/KeyBasedSerializer.h"
#include "records/ChatMessageData.h"
#include "records/RecordServices.h"

namespace Velmor {
namespace {

template <typename T>
void ReadListIfPresent(const JsonNode& node, MyData::List<T>& list) {
    if (node.IsPresent()) {
        list = ListFromJson<T>(node);
    }
}

template <typename T>
void WriteList(Serialization::KeyBasedSerializer& serializer, std::string_view name,
               const MyData::List<T>& list) {
    // An unset list differs from an empty one and cannot be saved. The throw comes partway through
    // Serialize, after earlier keys were already added to the serializer.
    if (!list) {
        throw std::invalid_argument("list missing under " + std::string(name));
    }
    serializer.AddList(name, *list);
}

template <typename T>
void ReadStoredList(Serialization::KeyBasedDeserializer& deserializer, std::string_view name,
                    MyData::List<T>& list) {
    auto stored = deserializer.ReadList<T>(name);
    // A list absent from storage becomes an empty one rather than an unset one, which WriteList
    // would refuse.
    list = stored ? std::move(*stored) : std::vector<std::unique_ptr<T>>();
}

template <typename T>
ItemData* FindById(const MyData::List<T>& list, std::int32_t id) {
    if (list) {
        // Null entries are skipped and the first match wins. The result is borrowed: the list
        // keeps ownership, so replacing the list ends the pointer's life.
        for (const auto& part : *list) {
            if (part && part->Id == id) {
                return part.get();
            }
        }
    }
    return nullptr;
}

// The card-count table starts at rank 1; a rank below that reads the first row.
std::int32_t FreeChestCards() {
    const auto account = RecordServices::CurrentAccount().Current();
    // Without a current account the rank is 0, which is then raised to 1.
    std::int32_t rank = account ? account->Rank : 0;
    if (rank < 1) {
        Log::Warning("Donations: rank " + std::to_string(rank) + " below 1, reading rank 1");
        rank = 1;
    }
    return RecordServices::CardCounts().CardCount(ChestKind::Free, rank);
}

}  // namespace

// The base gets only the tag, because SetData below runs the base's fill itself.
MyData::MyData(const JsonNode& node) : UserData(JsonConstruct{}) {
    MyData::SetData(node);
}

void MyData::SetData(const JsonNode& node) {
    UserData::SetData(node);
    Gems = node["gems"].AsInt();
    Gold = node["gold"].AsInt();
    Token = node["token"].AsString();
    SocialId = node["social_id"].AsString();
    Debug = node["debug"].AsBool();
    ReadListIfPresent(node["pilots"], PilotsData);
    ReadListIfPresent(node["armors"], ArmorsData);
    ReadListIfPresent(node["legs"], LegsData);
    ReadListIfPresent(node["shields"], ShieldsData);
    ReadListIfPresent(node["arms"], ArmsData);
    ReadListIfPresent(node["cannons"], CannonsData);
    ReadListIfPresent(node["slot_chests"], SlotChestsData);
    if (const auto n = node["crown_chest"]; n.IsPresent()) {
        CrownChestData = FromJson<ChestData>(n);
    }
    if (const auto n = node["free_chest"]; n.IsPresent()) {
        FreeChestData = FromJson<ChestData>(n);
    }
    if (const auto n = node["shop_chest1"]; n.IsPresent()) {
        ShopChestData1 = FromJson<ChestData>(n);
    }
    if (const auto n = node["shop_chest2"]; n.IsPresent()) {
        ShopChestData2 = FromJson<ChestData>(n);
    }
    if (const auto array = node["clan_member_invites"]; array.IsPresent()) {
        // The sent invites replace the held ones. A present value that is not an array counts 0
        // elements and so just empties the list.
        ClanMemberInvitesList.clear();
        for (std::size_t i = 0; i < array.Count(); ++i) {
            auto invite = std::make_shared<ClanMemberInviteData>(array[i]);
            invite->User.Refer(*this);
            ClanMemberInvitesList.push_back(std::move(invite));
        }
    }
}

void MyData::Serialize(Serialization::KeyBasedSerializer& serializer) const {
    // The base writes first and Deserialize reads in the same order; each key here must stay
    // spelled the same in both methods.
    UserData::Serialize(serializer);
    serializer.AddInt("Gems", Gems);
    serializer.AddInt("Gold", Gold);
    serializer.AddString("Token", Token);
    serializer.AddBool("IsInTutorial", IsInTutorial);
    WriteList(serializer, "PilotsData", PilotsData);
    WriteList(serializer, "ArmorsData", ArmorsData);
    WriteList(serializer, "LegsData", LegsData);
    WriteList(serializer, "ShieldsData", ShieldsData);
    WriteList(serializer, "ArmsData", ArmsData);
    WriteList(serializer, "CannonsData", CannonsData);
    WriteList(serializer, "SlotChestsData", SlotChestsData);
    serializer.AddInt("OpenedWoodSlotChestsCount", OpenedWoodSlotChestsCount);
    // A null chest simply writes no key, whereas an unset list throws.
    if (CrownChestData) {
        serializer.AddOther("CrownChestData", CrownChestData.get());
    }
    if (FreeChestData) {
        serializer.AddOther("FreeChestData", FreeChestData.get());
    }
    if (ShopChestData1) {
        serializer.AddOther("ShopChestData1", ShopChestData1.get());
    }
    if (ShopChestData2) {
        serializer.AddOther("ShopChestData2", ShopChestData2.get());
    }
    WriteList(serializer, "ShopMechItemsData", ShopMechItemsData);
}

void MyData::Deserialize(Serialization::KeyBasedDeserializer& deserializer) {
    UserData::Deserialize(deserializer);
    Gems = deserializer.ReadInt("Gems", 0);
    Gold = deserializer.ReadInt("Gold", 0);
    Token = deserializer.ReadString("Token", std::nullopt);
    IsInTutorial = deserializer.ReadBool("IsInTutorial", false);
    ReadStoredList(deserializer, "PilotsData", PilotsData);
    ReadStoredList(deserializer, "ArmorsData", ArmorsData);
    ReadStoredList(deserializer, "LegsData", LegsData);
    ReadStoredList(deserializer, "ShieldsData", ShieldsData);
    ReadStoredList(deserializer, "ArmsData", ArmsData);
    ReadStoredList(deserializer, "CannonsData", CannonsData);
    ReadStoredList(deserializer, "SlotChestsData", SlotChestsData);
    OpenedWoodSlotChestsCount = deserializer.ReadInt("OpenedWoodSlotChestsCount", 0);
    CrownChestData = deserializer.ReadOther<ChestData>("CrownChestData");
    FreeChestData = deserializer.ReadOther<ChestData>("FreeChestData");
    ShopChestData1 = deserializer.ReadOther<ChestData>("ShopChestData1");
    ShopChestData2 = deserializer.ReadOther<ChestData>("ShopChestData2");
    ReadStoredList(deserializer, "ShopMechItemsData", ShopMechItemsData);
}

ItemData* MyData::GetRequestedItemData(const ChatMessageData& message) const {
    const ItemData* requested = message.RequestedItemData.get();
    if (requested == nullptr) {
        return nullptr;
    }
    // The kind picks the list and the Id is then matched within it, so the result is the player's
    // own part with its own progress, not the one in the message.
    switch (requested->CameraType()) {
        case ItemKind::Pilot:
            return FindById(PilotsData, requested->Id);
        case ItemKind::Armor:
            return FindById(ArmorsData, requested->Id);
        case ItemKind::Leg:
            return FindById(LegsData, requested->Id);
        case ItemKind::Shield:
            return FindById(ShieldsData, requested->Id);
        case ItemKind::Arm:
            return FindById(ArmsData, requested->Id);
        case ItemKind::Cannon:
            return FindById(CannonsData, requested->Id);
    }
    // Reached only when the kind holds a number outside the enumeration.
    return nullptr;
}

std::int32_t MyData::DonationsPerDay() const {
    // With the built-in card table, rank 1 gives 3 cards and so 75 donations a day; rank 12 gives
    // 14 and so 350.
    return FreeChestCards() * 25;
}

std::int32_t MyData::DonationsPerRequest(const ChatMessageData& message) const {
    if (message.RequestedItemData && message.RequestedItemData->Rarity == ItemRarity::Rare) {
        return 1;
    }
    // Integer division rounds down: 3 cards allow 1 and 14 allow 7. Every rarity other than Rare
    // lands here, as does a message with no requested part.
    return FreeChestCards() / 2;
}

}  // namespace Velmor
