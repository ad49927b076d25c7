/*
 * Links one user and one clan with the state of the invitation between them, filled from a JSON
 * node by SetData.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "records/RecordEnums.h"
#include "records/ServerData.h"

namespace Velmor {

class ClanData;
class UserData;

// An invitation to a clan or a request to join one.
class ClanMemberInviteData final : public ServerData {
public:
    ClanMemberInviteData();
    explicit ClanMemberInviteData(JsonConstruct) : ClanMemberInviteData() {}
    explicit ClanMemberInviteData(const JsonNode& node);
    ~ClanMemberInviteData() override;

    std::int32_t Id = 0;
    ClanMemberInviteState State = ClanMemberInviteState::PendingClanResponse;
    RecordRef<UserData> User;
    // Owned when the invitation's own node carries the clan; a plain back reference once a
    // ClanData holds the invitation in its list.
    RecordRef<ClanData> Clan;

    void SetData(const JsonNode& node) override;

    static const std::map<std::string, ClanMemberInviteState, std::less<>>&
    RemoteToLocalClanMemberInviteState();
    static const std::map<ClanMemberInviteState, std::string>& LocalToRemoteClanMemberInviteState();
};

}  // namespace Velmor
