/*
 * Builds chat messages and their card donations from JSON, and totals the donated cards. A
 * message's SetData creates the donations, the requested part and the sender as records of their
 * own; ReceivedCards later sums the points of those donations. Fields behind an IsPresent test
 * keep their old value when the key is missing, while the others are assigned on every call.
 */
#include "records/ChatMessageData.h"

#include <algorithm>
#include <limits>

#include "records/ArmData.h"
#include "records/CannonData.h"
#include "records/ClanData.h"
#include "records/DefensiveItemData.h"

namespace Velmor {

ChatMessageData::ChatMessageData(std::int32_t id, std::shared_ptr<UserData> user, DateTime date,
                                 ChatMessageKind kind, std::optional<std::string> message)
    : Id(id), User(std::move(user)), Date(date), Kind(kind), MessageText(std::move(message)) {}

const std::map<std::string, ChatMessageKind, std::less<>>& ChatMessageData::RemoteToLocalChatMessageKind() {
    // Built on the first call and shared by later ones. The transparent comparer lets a lookup use
    // a string view without making a string.
    static const std::map<std::string, ChatMessageKind, std::less<>> table{
        {"message", ChatMessageKind::Text},
        {"join", ChatMessageKind::Join},
        {"leave", ChatMessageKind::Leave},
        {"request", ChatMessageKind::Request}};
    return table;
}

void ChatMessageData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Id = node["id"].NumberTextInt();
    Kind = ReadRemoteText(node["kind"], RemoteToLocalChatMessageKind());
    MessageText = node["content"].AsString();
    Date = node["created_at"].DateTimeText();
    Redeemed = node["redeemed"].BoolText();
    // A missing key leaves a new message's list unset, which ReceivedCards counts as 0.
    if (const auto n = node["donations"]; n.IsPresent()) {
        ChatMessageDonationsData = ListFromJson<ChatMessageDonationData>(n);
    }
    RequestedCards = node["max_donations"].NumberTextInt();
    // The last part key present wins.
    if (const auto n = node["pilot"]; n.IsPresent()) {
        RequestedItemData = FromJson<PilotData>(n);
    }
    if (const auto n = node["armor"]; n.IsPresent()) {
        RequestedItemData = FromJson<ArmorData>(n);
    }
    if (const auto n = node["leg"]; n.IsPresent()) {
        RequestedItemData = FromJson<LegData>(n);
    }
    if (const auto n = node["shield"]; n.IsPresent()) {
        RequestedItemData = FromJson<ShieldData>(n);
    }
    if (const auto n = node["arm"]; n.IsPresent()) {
        RequestedItemData = FromJson<ArmData>(n);
    }
    // Tested last, so a cannon replaces a part read above; reordering these blocks changes which
    // part is kept.
    if (const auto n = node["cannon"]; n.IsPresent()) {
        RequestedItemData = FromJson<CannonData>(n);
    }
    if (const auto n = node["user"]; n.IsPresent()) {
        User = SharedFromJson<UserData>(n);
    }
}

std::int32_t ChatMessageData::ReceivedCards() const {
    if (!ChatMessageDonationsData) {
        return 0;
    }
    // Summed in 64 bits because two donations of 2,000,000,000 points already exceed 32 bits; the
    // clamp then returns 2,147,483,647 where a plain cast would wrap.
    std::int64_t sum = 0;
    for (const auto& donation : *ChatMessageDonationsData) {
        // An empty entry in the list adds nothing.
        sum += donation ? donation->Points : 0;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void ChatMessageDonationData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Id = node["id"].NumberTextInt();
    Points = node["points"].NumberTextInt();
    if (const auto n = node["user"]; n.IsPresent()) {
        User = SharedFromJson<UserData>(n);
    }
}

}  // namespace Velmor
