/*
 * Declares the local player's account, which extends the user record with currencies, owned parts
 * by kind, chests, shop offers and clan invites. Parts and chests are held by unique_ptr, so the
 * account cannot be copied, and a part pointer it hands out lives only as long as its list entry.
 * SetData fills it from a reply; Serialize and Deserialize are the storage pair.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/ChestData.h"
#include "records/ClanMemberInviteData.h"
#include "records/ShopMechItemData.h"
#include "records/UserData.h"

namespace Velmor {

class ChatMessageData;

// The local player's whole account.
class MyData final : public UserData {
public:
    // The optional tells a list that was never filled from one that is empty; Serialize accepts
    // only the latter.
    template <typename T>
    using List = std::optional<std::vector<std::unique_ptr<T>>>;

    MyData() = default;
    explicit MyData(JsonConstruct t) : UserData(t) {}
    explicit MyData(const JsonNode& node);

    std::int32_t Gems = 0;
    std::int32_t Gold = 0;
    std::optional<std::string> Token;
    std::optional<std::string> SocialId;
    bool Debug = false;
    bool IsInTutorial = false;
    List<PilotData> PilotsData;
    List<ArmorData> ArmorsData;
    List<LegData> LegsData;
    List<ShieldData> ShieldsData;
    List<ArmData> ArmsData;
    List<CannonData> CannonsData;
    List<ChestData> SlotChestsData;
    std::int32_t OpenedWoodSlotChestsCount = 0;
    std::unique_ptr<ChestData> CrownChestData;
    std::unique_ptr<ChestData> FreeChestData;
    std::unique_ptr<ChestData> ShopChestData1;
    std::unique_ptr<ChestData> ShopChestData2;
    // SetData, Serialize and Deserialize leave these six lists alone.
    List<PilotData> AllPilotsData;
    List<ArmorData> AllArmorsData;
    List<LegData> AllLegsData;
    List<ShieldData> AllShieldsData;
    List<ArmData> AllArmsData;
    List<CannonData> AllCannonsData;
    // Starts empty rather than unset because SetData never fills it and Serialize needs it to
    // exist.
    std::optional<std::vector<std::unique_ptr<ShopMechItemData>>> ShopMechItemsData =
        std::vector<std::unique_ptr<ShopMechItemData>>();
    std::vector<std::shared_ptr<ClanMemberInviteData>> ClanMemberInvitesList;

    void SetData(const JsonNode& node) override;
    // Needs every owned-part list, the slot chests and the offers to exist.
    void Serialize(Serialization::KeyBasedSerializer& serializer) const override;
    void Deserialize(Serialization::KeyBasedDeserializer& deserializer) override;

    // The player's own part matching a chat card request, none when not owned.
    ItemData* GetRequestedItemData(const ChatMessageData& message) const;
    std::int32_t DonationsPerDay() const;
    std::int32_t DonationsPerRequest(const ChatMessageData& message) const;
};

}  // namespace Velmor
