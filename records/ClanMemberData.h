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

// One membership. Clan and User are owned when the reply carries them inside the member,
// back references when the clan (or the user) holds the membership.
class ClanMemberData final : public ServerData, public BackReferenced<ClanMemberData> {
public:
    ClanMemberData();
    explicit ClanMemberData(JsonConstruct) : ClanMemberData() {}
    explicit ClanMemberData(const JsonNode& node);
    ~ClanMemberData() override;

    std::int32_t Id = 0;
    RecordRef<ClanData> Clan;
    RecordRef<UserData> User;
    ClanMemberRole Role = ClanMemberRole::Leader;
    std::int32_t KickOutRemainigSeconds = 0;

    void SetData(const JsonNode& node) override;

    static const std::map<std::string, ClanMemberRole, std::less<>>& RemoteToLocalClanMemberRole();
    static const std::map<ClanMemberRole, std::string>& LocalToRemoteClanMemberRole();
    static const std::map<ClanMemberRole, std::string>& ClanMemberRoleTranslation();
    // Authority rank for comparing roles: Member 0 up to Leader 3.
    static std::int32_t ClanMemberRolePrivileges(ClanMemberRole role);
};

}  // namespace Velmor
