/*
 * Holds clan chat messages read from JSON nodes, with any card request and the donations to it. In
 * both types the node constructor runs the class's own SetData, while the JsonConstruct
 * constructor leaves the defaults in place. A message is the sole owner of its requested item and
 * its donations; users sit behind shared pointers.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "records/ItemData.h"
#include "records/RecordEnums.h"
#include "records/ServerData.h"
#include "records/UserData.h"

namespace Velmor {

// One card donation to a chat card request.
class ChatMessageDonationData final : public ServerData {
public:
    ChatMessageDonationData() = default;
    explicit ChatMessageDonationData(JsonConstruct) {}
    explicit ChatMessageDonationData(const JsonNode& node) { ChatMessageDonationData::SetData(node); }

    std::int32_t Id = 0;
    std::shared_ptr<UserData> User;
    std::int32_t Points = 0;

    void SetData(const JsonNode& node) override;
};

// One clan chat message, possibly a card request with its donations.
class ChatMessageData final : public ServerData {
public:
    ChatMessageData() = default;
    explicit ChatMessageData(JsonConstruct) {}
    explicit ChatMessageData(const JsonNode& node) { ChatMessageData::SetData(node); }
    ChatMessageData(std::int32_t id, std::shared_ptr<UserData> user, DateTime date, ChatMessageKind kind,
                    std::optional<std::string> message);

    // The transparent std::less<> lets a lookup take text of another string type without building
    // a std::string.
    static const std::map<std::string, ChatMessageKind, std::less<>>& RemoteToLocalChatMessageKind();

    std::int32_t Id = 0;
    std::shared_ptr<UserData> User;
    DateTime Date;
    ChatMessageKind Kind = ChatMessageKind::Text;
    std::optional<std::string> MessageText;
    std::unique_ptr<ItemData> RequestedItemData;
    float RequestDuration = 8;
    // Unset and empty are distinct states: unset means there is no donation list at all.
    std::optional<std::vector<std::unique_ptr<ChatMessageDonationData>>> ChatMessageDonationsData;
    std::int32_t RequestedCards = 0;
    bool Redeemed = false;

    void SetData(const JsonNode& node) override;

    // The cards donated so far; 0 without a donation list.
    std::int32_t ReceivedCards() const;
};

}  // namespace Velmor
