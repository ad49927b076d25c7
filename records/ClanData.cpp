/*
 * Reads clans, memberships and invitations from back-end replies and links them to each other.
 * ClanData::SetData builds each member and invitation from its node and then points it back at the
 * clan, so the clan holds them and they don't own the clan. ClanMemberData and
 * ClanMemberInviteData own a clan or user that comes nested in their own node. The text tables map
 * back-end texts to enum values and back, or values to localized names; a text outside its table
 * fails the read.
 */
#include "records/ClanData.h"

#include "records/ClanMemberData.h"
#include "records/ClanMemberInviteData.h"
#include "records/RecordServices.h"
#include "records/UserData.h"

namespace Velmor {
namespace {

// If two texts shared a value, emplace would keep the one that sorts first. The tables inverted
// here have one text per value, so a value read and sent again gives the same text.
template <typename E>
std::map<E, std::string> Inverse(const std::map<std::string, E, std::less<>>& table) {
    std::map<E, std::string> inverse;
    for (const auto& [text, value] : table) {
        inverse.emplace(value, text);
    }
    return inverse;
}

}  // namespace

ClanData::ClanData() = default;
// Delegating first makes the object count as constructed, so its destructor runs if SetData
// throws.
ClanData::ClanData(const JsonNode& node) : ClanData() {
    ClanData::SetData(node);
}
ClanData::ClanData(std::optional<std::string> name, std::optional<std::string> description,
                   std::int32_t trophies)
    : Name(std::move(name)), Description(std::move(description)), RequiredTrophies(trophies) {}
ClanData::~ClanData() = default;

const std::map<std::string, ClanKind, std::less<>>& ClanData::RemoteToLocalClanKind() {
    static const std::map<std::string, ClanKind, std::less<>> table{
        {"open", ClanKind::Open}, {"invite_only", ClanKind::InviteOnly}, {"closed", ClanKind::Closed}};
    return table;
}

// Derived from the reading table, so a new kind is added there and shows up here by itself.
const std::map<ClanKind, std::string>& ClanData::LocalToRemoteClanKind() {
    static const auto table = Inverse(RemoteToLocalClanKind());
    return table;
}

const std::map<ClanKind, std::string>& ClanData::ClanKindTranslation() {
    static const std::map<ClanKind, std::string> table{
        {ClanKind::Open, RecordServices::Localization().GetTranslation("OpenClan")},
        {ClanKind::InviteOnly, RecordServices::Localization().GetTranslation("InviteOnly")},
        {ClanKind::Closed, RecordServices::Localization().GetTranslation("Closed")}};
    return table;
}

void ClanData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Id = node["id"].NumberTextInt();
    Name = node["name"].AsString();
    Badge = node["badge"].NumberTextInt();
    Description = node["description"].AsString();
    Kind = ReadRemoteText(node["kind"], RemoteToLocalClanKind());
    RequiredTrophies = node["required_trophies"].NumberTextInt();
    CreationDate = node["created_at"].DateTimeText();
    // An absent list keeps the members already held; a present one replaces them.
    auto readMembers = [&](const char* key, std::vector<std::shared_ptr<ClanMemberData>>& list) {
        const auto array = node[key];
        if (!array.IsPresent()) {
            return;
        }
        list.clear();
        for (std::size_t i = 0; i < array.Count(); ++i) {
            auto member = std::make_shared<ClanMemberData>(array[i]);
            const auto user = member->User.Get();
            // A member has to carry a user, because the user is linked to the clan too and
            // FindClanMember searches by it.
            if (!user) {
                array[i].Fail("clan member without user");
            }
            // This replaces any clan the member's own node brought, so the member points to this
            // object and not to a nested duplicate. The user gets the same link. Both depend on
            // the clan staying the same object, which fits its deleted copy operations: the
            // members of a copy would still refer to the first clan.
            member->Clan.Refer(*this);
            user->SetClanReference(*this);
            list.push_back(std::move(member));
        }
    };
    readMembers("clan_members", ClanMembersList);
    readMembers("kicked_out_clan_members", KickedOutClanMembersList);
    readMembers("banned_clan_members", BannedClanMembersList);
    // The same keep-or-replace rule as for the member lists, but an invitation may come without a
    // user.
    if (const auto array = node["clan_member_invites"]; array.IsPresent()) {
        ClanMemberInvitesList.clear();
        for (std::size_t i = 0; i < array.Count(); ++i) {
            auto invite = std::make_shared<ClanMemberInviteData>(array[i]);
            invite->Clan.Refer(*this);
            ClanMemberInvitesList.push_back(std::move(invite));
        }
    }
    Score = node["score"].NumberTextInt();
    ThisWeekScore = node["this_week_score"].AsInt();
    LastWeekScore = node["last_week_score"].AsInt();
    ReadRowNumber(node["row_number"], RowNumber);
    ReadRowNumber(node["this_week_row_number"], ThisWeekRowNumber);
    ReadRowNumber(node["last_week_row_number"], LastWeekRowNumber);
}

// Searches the current members one by one, not the kicked-out or banned ones. Null entries and
// memberships without a user are passed over.
std::shared_ptr<ClanMemberData> ClanData::FindClanMember(std::int32_t userId) const {
    for (const auto& member : ClanMembersList) {
        const auto user = member ? member->User.Get() : nullptr;
        if (user && user->RemoteId == userId) {
            return member;
        }
    }
    return nullptr;
}

ClanMemberData::ClanMemberData() = default;
ClanMemberData::ClanMemberData(const JsonNode& node) : ClanMemberData() {
    ClanMemberData::SetData(node);
}
ClanMemberData::~ClanMemberData() = default;

const std::map<std::string, ClanMemberRole, std::less<>>& ClanMemberData::RemoteToLocalClanMemberRole() {
    static const std::map<std::string, ClanMemberRole, std::less<>> table{
        {"leader", ClanMemberRole::Leader},
        {"co_leader", ClanMemberRole::CoLeader},
        {"elder", ClanMemberRole::Elder},
        {"member", ClanMemberRole::Member}};
    return table;
}

const std::map<ClanMemberRole, std::string>& ClanMemberData::LocalToRemoteClanMemberRole() {
    static const auto table = Inverse(RemoteToLocalClanMemberRole());
    return table;
}

// The texts are fetched at the first call and kept, so a later change of language doesn't reach
// them.
const std::map<ClanMemberRole, std::string>& ClanMemberData::ClanMemberRoleTranslation() {
    static const std::map<ClanMemberRole, std::string> table{
        {ClanMemberRole::Leader, RecordServices::Localization().GetTranslation("Leader")},
        {ClanMemberRole::CoLeader, RecordServices::Localization().GetTranslation("Coleader")},
        {ClanMemberRole::Elder, RecordServices::Localization().GetTranslation("Elder")},
        {ClanMemberRole::Member, RecordServices::Localization().GetTranslation("Member")}};
    return table;
}

std::int32_t ClanMemberData::ClanMemberRolePrivileges(ClanMemberRole role) {
    switch (role) {
        case ClanMemberRole::Leader:
            return 3;
        case ClanMemberRole::CoLeader:
            return 2;
        case ClanMemberRole::Elder:
            return 1;
        case ClanMemberRole::Member:
            return 0;
    }
    // Reached only by a value outside the enumeration, which gets the lowest rank.
    return 0;
}

// A missing clan or user leaves that reference as it was. When ClanData reads its member lists,
// this runs first, and the clan then replaces Clan with a reference to itself.
void ClanMemberData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Id = node["id"].NumberTextInt();
    Role = ReadRemoteText(node["role"], RemoteToLocalClanMemberRole());
    KickOutRemainigSeconds = node["kick_out_remaining_seconds"].NumberTextInt();
    if (const auto n = node["clan"]; n.IsPresent()) {
        Clan.Own(SharedFromJson<ClanData>(n));
    }
    if (const auto n = node["user"]; n.IsPresent()) {
        User.Own(SharedFromJson<UserData>(n));
    }
}

ClanMemberInviteData::ClanMemberInviteData() = default;
ClanMemberInviteData::ClanMemberInviteData(const JsonNode& node) : ClanMemberInviteData() {
    ClanMemberInviteData::SetData(node);
}
ClanMemberInviteData::~ClanMemberInviteData() = default;

const std::map<std::string, ClanMemberInviteState, std::less<>>&
ClanMemberInviteData::RemoteToLocalClanMemberInviteState() {
    static const std::map<std::string, ClanMemberInviteState, std::less<>> table{
        {"pending_clan_response", ClanMemberInviteState::PendingClanResponse},
        {"pending_user_response", ClanMemberInviteState::PendingUserResponse},
        {"canceled", ClanMemberInviteState::Canceled},
        {"accepted", ClanMemberInviteState::Accepted},
        {"rejected", ClanMemberInviteState::Rejected}};
    return table;
}

const std::map<ClanMemberInviteState, std::string>&
ClanMemberInviteData::LocalToRemoteClanMemberInviteState() {
    static const auto table = Inverse(RemoteToLocalClanMemberInviteState());
    return table;
}

void ClanMemberInviteData::SetData(const JsonNode& node) {
    ServerData::SetData(node);
    Id = node["id"].NumberTextInt();
    State = ReadRemoteText(node["state"], RemoteToLocalClanMemberInviteState());
    // The clan is read before the user because the user is handed this Clan below.
    if (const auto n = node["clan"]; n.IsPresent()) {
        Clan.Own(SharedFromJson<ClanData>(n));
    }
    if (const auto n = node["user"]; n.IsPresent()) {
        auto user = SharedFromJson<UserData>(n);
        // The order matters: the membership is taken out before SetClan and put back after it, so
        // the user ends up with the membership its own node gave it as well as the invitation's
        // clan.
        auto kept = user->KeepClanMember();
        user->SetClan(Clan);
        user->RestoreClanMember(std::move(kept));
        User.Own(std::move(user));
    }
}

}  // namespace Velmor
