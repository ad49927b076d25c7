#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "records/RecordEnums.h"
#include "records/ServerData.h"

namespace Velmor {

class ClanMemberData;
class ClanMemberInviteData;

// A clan with its members, kicked-out and banned members and invitations. The clan holds
// them; they, and the members' users, refer back to it.
class ClanData final : public ServerData, public BackReferenced<ClanData> {
public:
    ClanData();
    explicit ClanData(JsonConstruct) : ClanData() {}
    explicit ClanData(const JsonNode& node);
    ClanData(std::optional<std::string> name, std::optional<std::string> description, std::int32_t trophies);
    ~ClanData() override;
    ClanData(const ClanData&) = delete;
    ClanData& operator=(const ClanData&) = delete;

    std::int32_t Id = 0;
    std::optional<std::string> Name;
    std::int32_t Badge = 0;
    std::optional<std::string> Description;
    ClanKind Kind = ClanKind::Open;
    std::int32_t RequiredTrophies = 0;
    DateTime CreationDate;
    std::int32_t MembersLimit = 30;
    std::vector<std::shared_ptr<ClanMemberData>> ClanMembersList;
    std::vector<std::shared_ptr<ClanMemberData>> KickedOutClanMembersList;
    std::vector<std::shared_ptr<ClanMemberData>> BannedClanMembersList;
    std::vector<std::shared_ptr<ClanMemberInviteData>> ClanMemberInvitesList;
    std::int32_t Score = 0;
    std::int32_t ThisWeekScore = 0;
    std::int32_t LastWeekScore = 0;
    std::int32_t RowNumber = 0;
    std::int32_t ThisWeekRowNumber = 0;
    std::int32_t LastWeekRowNumber = 0;

    void SetData(const JsonNode& node) override;

    std::int32_t Members() const { return static_cast<std::int32_t>(ClanMembersList.size()); }
    // The first member whose user has the remote id, none when there is none.
    std::shared_ptr<ClanMemberData> FindClanMember(std::int32_t userId) const;

    static const std::map<std::string, ClanKind, std::less<>>& RemoteToLocalClanKind();
    static const std::map<ClanKind, std::string>& LocalToRemoteClanKind();
    // Localized names, built once in the language current at first use.
    static const std::map<ClanKind, std::string>& ClanKindTranslation();
};

// The row-number rule shared by users and clans: read only when present and true, as a
// JSON number.
void ReadRowNumber(const JsonNode& node, std::int32_t& field);

// A back-end text of one of the fixed tables; missing or unknown text fails.
template <typename E>
E ReadRemoteText(const JsonNode& node, const std::map<std::string, E, std::less<>>& table) {
    const auto text = node.IsPresent() ? node.AsString() : std::nullopt;
    const auto it = text ? table.find(*text) : table.end();
    if (it == table.end()) {
        node.Fail("\"" + text.value_or("") + "\" is not a known value");
    }
    return it->second;
}

}  // namespace Velmor
