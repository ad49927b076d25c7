/*
 * Supplies a table of back end calls, each paired with the exact method, target and body its
 * request must have. A test walks the table, starts each entry with its own service and callback,
 * and compares what the server received with the expected strings. Those strings are written out
 * already percent-encoded, so the encoder is checked against fixed text and not against itself.
 * Report turns the typed reply of any operation into one common callback shape, which lets
 * operations with different record types share a table.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/DataService.h"
#include "backend/GoldPack.h"
#include "engine/Task.h"

namespace Velmor::Testing {

// What a test sees of a reply: the flags, and whether records were read.
using Replied = std::function<void(const ReplyEnvelope& reply, bool hasRecords)>;

// T has to be named at the call, as in Report<MyData>(r), because it cannot be deduced from the
// Replied argument.
template <typename T>
ResponseCallback<T> Report(Replied replied) {
    return [replied = std::move(replied)](Response<T> reply) {
        // Records count as read when either the single record or the list is present. A list that
        // was read but is empty still counts, since only has_value is asked.
        replied(reply, reply.Result != nullptr || reply.Results.has_value());
    };
}

// Makes a record with only its id set; the other fields keep their defaults. That is enough for
// operations that put just the id in the path, such as /users/me/legs/3/equip for id 3.
template <typename T>
std::shared_ptr<const T> WithId(std::int32_t id) {
    auto record = std::make_shared<T>();
    record->Id = id;
    return record;
}

// The caller fills the equipped parts by these keys; given here in another order than the form's.
inline EquippedParts Equipped() {
    // The values run from 12 down to 1, while UserForm expects them from 1 up to 12. A caller that
    // copied this order, or mixed up two parts, would put a wrong number in the body. Key spelling
    // matters: armor and pilot start with a small letter, the others with a capital.
    return {{"CannonLevel", 12}, {"CannonId", 11}, {"ArmLevel", 10},  {"ArmId", 9},
            {"ShieldLevel", 8},  {"ShieldId", 7},  {"LegLevel", 6},   {"LegId", 5},
            {"armorLevel", 4},   {"armorId", 3},   {"pilotLevel", 2}, {"pilotId", 1}};
}

// One REST operation with its arguments, and the request the back end must see for it.
struct RestOperation {
    // Serves as the trace label when a check fails inside the loop over the table, so variants of
    // one call carry a suffix, such as "SendFirebaseToken on" and "off".
    std::string Name;
    // Calls the operation and hands back its task. The caller still has to start that task, and
    // must keep the service alive while it runs.
    std::function<Engine::Task(DataService& service, Replied replied)> Start;
    std::string Method;
    // Path and query after the host.
    std::string Target;
    // The form body as encoded and signed.
    std::string Body;
};

// The body for both CreateUser and SyncUser, built from "Ann Lee", 1200, 3, 20, 11 and Equipped().
// Brackets in the keys are encoded as %5B and %5D, and the space in the name as %20, not as a plus
// sign. Field order is part of the expectation because the whole string is compared.
inline const std::string UserForm =
    "user%5Bname%5D=Ann%20Lee&user%5Bscore%5D=1200&user%5Bmech_level%5D=3&user%5Bbattle_count%5D=20&"
    "user%5Bbattle_won_count%5D=11&user%5Bequipped_pilot_id%5D=1&user%5Bequipped_pilot_level%5D=2&"
    "user%5Bequipped_armor_id%5D=3&user%5Bequipped_armor_level%5D=4&user%5Bequipped_leg_id%5D=5&"
    "user%5Bequipped_leg_level%5D=6&user%5Bequipped_shield_id%5D=7&user%5Bequipped_shield_level%5D=8&"
    "user%5Bequipped_arm_id%5D=9&user%5Bequipped_arm_level%5D=10&user%5Bequipped_cannon_id%5D=11&"
    "user%5Bequipped_cannon_level%5D=12";

// Every operation the remote back end serves.
inline std::vector<RestOperation> RestOperations() {
    using S = DataService;
    // Each row gives name, call, method, target and body. Search terms and page numbers belong to
    // the target, so GET rows have an empty body, as do POST rows whose path says everything. Text
    // is encoded as UTF-8 bytes: ë becomes %C3%AB and Ü becomes %C3%9C. Values that look empty are
    // still sent: page 0 appears in the query, a false flag goes out as 0, and an empty clan
    // description keeps its key with nothing after the equals sign.
    return {
        {"GetConfig", [](S& s, Replied r) { return s.GetConfig(Report<ConfigData>(r)); }, "GET", "/config",
         ""},
        {"Vars", [](S& s, Replied r) { return s.Vars(Report<GameVarsData>(r)); }, "GET", "/variables", ""},
        {"GetBattle", [](S& s, Replied r) { return s.GetBattle(77, Report<BattleData>(r)); }, "GET",
         "/battles/77", ""},
        {"CreateUser",
         [](S& s, Replied r) {
             return s.CreateUser("Ann Lee", 1200, 3, 20, 11, Equipped(), Report<MyData>(r));
         },
         "POST", "/users", UserForm},
        {"SyncUser",
         [](S& s, Replied r) {
             // Same arguments and same form as CreateUser; only the path tells the two requests
             // apart.
             return s.SyncUser("Ann Lee", 1200, 3, 20, 11, Equipped(), Report<MyData>(r));
         },
         "POST", "/users/me", UserForm},
        {"SendUserName", [](S& s, Replied r) { return s.SendUserName("Zoë O'Neil", Report<MyData>(r)); },
         "POST", "/users/me", "user%5Bname%5D=Zo%C3%AB%20O%27Neil"},
        {"SendSocialData", [](S& s, Replied r) { return s.SendSocialData("g:123/4", Report<MyData>(r)); },
         "POST", "/users/me", "user%5Bsocial_id%5D=g%3A123%2F4"},
        {"SendFirebaseToken on",
         [](S& s, Replied r) { return s.SendFirebaseToken("fcm+abc", true, Report<ServerData>(r)); }, "POST",
         "/users/me", "user%5Bfirebase_token%5D=fcm%2Babc&user%5Bnotifications_enabled%5D=1"},
        {"SendFirebaseToken off",
         [](S& s, Replied r) { return s.SendFirebaseToken("fcm", false, Report<ServerData>(r)); }, "POST",
         "/users/me", "user%5Bfirebase_token%5D=fcm&user%5Bnotifications_enabled%5D=0"},
        {"RequestMatch",
         [](S& s, Replied r) {
             // The first argument, 41, shows up in neither path nor body. The latencies keep the
             // order given: us-east comes before eu although eu sorts first.
             return s.RequestMatch(41, {{"us-east", 120}, {"eu", 35}}, Report<MatchRequestData>(r));
         },
         "POST", "/users/me/request-match",
         "%5Blatency_in_ms%5D%5Bus-east%5D=120&%5Blatency_in_ms%5D%5Beu%5D=35"},
        {"BuyGold",
         [](S& s, Replied r) {
             // Only the pack's second number reaches the request, as the last part of the path; 60
             // is not sent.
             return s.BuyGold(std::make_shared<const GoldPack>(60, 1000), Report<ServerData>(r));
         },
         "POST", "/users/me/gold/1000", ""},
        {"RemoteLeaderboards",
         [](S& s, Replied r) { return s.RemoteLeaderboards(Report<LeaderboardData<UserData>>(r)); }, "GET",
         "/users/leaderboards", ""},
        {"Equip pilot", [](S& s, Replied r) { return s.Equip(WithId<PilotData>(1), Report<PilotData>(r)); },
         "POST", "/users/me/pilots/1/equip", ""},
        {"Equip armor", [](S& s, Replied r) { return s.Equip(WithId<ArmorData>(2), Report<ArmorData>(r)); },
         "POST", "/users/me/armors/2/equip", ""},
        {"Equip leg", [](S& s, Replied r) { return s.Equip(WithId<LegData>(3), Report<LegData>(r)); }, "POST",
         "/users/me/legs/3/equip", ""},
        {"Equip shield",
         [](S& s, Replied r) { return s.Equip(WithId<ShieldData>(4), Report<ShieldData>(r)); }, "POST",
         "/users/me/shields/4/equip", ""},
        {"Equip arm", [](S& s, Replied r) { return s.Equip(WithId<ArmData>(5), Report<ArmData>(r)); }, "POST",
         "/users/me/arms/5/equip", ""},
        {"Equip cannon",
         [](S& s, Replied r) { return s.Equip(WithId<CannonData>(6), Report<CannonData>(r)); }, "POST",
         "/users/me/cannons/6/equip", ""},
        {"StartUnlockChest",
         [](S& s, Replied r) { return s.StartUnlockChest(WithId<ChestData>(12), Report<ChestData>(r)); },
         "POST", "/chests/12/unlock", ""},
        {"OpenChest",
         [](S& s, Replied r) { return s.OpenChest(WithId<ChestData>(13), Report<ChestData>(r)); }, "POST",
         "/chests/13/open", ""},
        // The path names the record's own kind, whatever the pointer's type.
        {"UpgradeItem",
         [](S& s, Replied r) {
             // Held as ItemData on purpose: the static type no longer says cannon, so "cannons" in
             // the path has to come from the object itself.
             std::shared_ptr<const ItemData> part = WithId<CannonData>(6);
             return s.UpgradeItem(part, Report<ItemData>(r));
         },
         "POST", "/users/me/cannons/6/upgrade", ""},
        {"SetScore", [](S& s, Replied r) { return s.SetScore(-5, Report<MyData>(r)); }, "POST", "/users/me",
         "user%5Bscore%5D=-5"},
        // The price is the back end's own.
        {"CreateClan",
         [](S& s, Replied r) {
             // The name and description exercise the encoder: & becomes %26, the comma %2C, the
             // quote %22 and the percent sign %25, while ~ stays as it is. The expected text is
             // split between two literals in the middle of an escape; joined, "~%" and "20100%25"
             // read as a tilde, a space and 100%. Of the last two numbers, 400 is sent as
             // required_trophies and 1000 is the price that is left out.
             return s.CreateClan("R&D Crew", 2, "Fast, \"sharp\" ~ 100%", ClanKind::InviteOnly, 400, 1000,
                                 Report<ClanData>(r));
         },
         "POST", "/clans",
         "clan%5Bname%5D=R%26D%20Crew&clan%5Bbadge%5D=2&clan%5Bdescription%5D=Fast%2C%20%22sharp%22%20~%"
         "20100%25&"
         "clan%5Bkind%5D=invite_only&clan%5Brequired_trophies%5D=400"},
        {"UpdateClan",
         [](S& s, Replied r) { return s.UpdateClan(9, 3, "", ClanKind::Closed, 0, Report<ClanData>(r)); },
         "POST", "/clans/9",
         "clan%5Bbadge%5D=3&clan%5Bdescription%5D=&clan%5Bkind%5D=closed&clan%5Brequired_trophies%5D=0"},
        {"SearchClan",
         [](S& s, Replied r) { return s.SearchClan("Iron & Steel Ünited", 2, Report<ClanData>(r)); }, "GET",
         "/clans?term=Iron%20%26%20Steel%20%C3%9Cnited&page=2", ""},
        {"SearchUser", [](S& s, Replied r) { return s.SearchUser("a+b=c?", 0, Report<UserData>(r)); }, "GET",
         "/users?term=a%2Bb%3Dc%3F&page=0", ""},
        {"ClanLeaderboards",
         [](S& s, Replied r) { return s.ClanLeaderboards(Report<LeaderboardData<ClanData>>(r)); }, "GET",
         "/clans/leaderboards", ""},
        {"CreateClanMemberInvite (join request)",
         [](S& s, Replied r) { return s.CreateClanMemberInvite(9, Report<ClanMemberInviteData>(r)); }, "POST",
         "/clans/9/clan_member_invites", ""},
        {"CreateClanMemberInvite (invitation)",
         [](S& s, Replied r) { return s.CreateClanMemberInvite(9, 7, Report<ClanMemberInviteData>(r)); },
         "POST", "/clans/9/clan_member_invites", "clan_member_invite%5Buser_id%5D=7"},
        {"CancelClanMemberInvite",
         [](S& s, Replied r) { return s.CancelClanMemberInvite(9, 3, Report<ClanMemberInviteData>(r)); },
         "POST", "/clans/9/clan_member_invites/3/cancel", ""},
        {"AcceptClanMemberInvite",
         [](S& s, Replied r) { return s.AcceptClanMemberInvite(9, 3, Report<ClanMemberInviteData>(r)); },
         "POST", "/clans/9/clan_member_invites/3/accept", ""},
        {"RejectClanMemberInvite",
         [](S& s, Replied r) { return s.RejectClanMemberInvite(9, 3, Report<ClanMemberInviteData>(r)); },
         "POST", "/clans/9/clan_member_invites/3/reject", ""},
        {"JoinClan", [](S& s, Replied r) { return s.JoinClan(9, Report<ClanMemberData>(r)); }, "POST",
         "/clans/9/clan_members", ""},
        {"LeaveClan", [](S& s, Replied r) { return s.LeaveClan(9, Report<ClanMemberData>(r)); }, "DELETE",
         "/clans/9/clan_members", ""},
        {"PromoteClanMember",
         [](S& s, Replied r) { return s.PromoteClanMember(9, 5, Report<ClanMemberData>(r)); }, "POST",
         "/clans/9/clan_members/5/promote", ""},
        {"DemoteClanMember",
         [](S& s, Replied r) { return s.DemoteClanMember(9, 5, Report<ClanMemberData>(r)); }, "POST",
         "/clans/9/clan_members/5/demote", ""},
        {"KickOutClanMember",
         [](S& s, Replied r) { return s.KickOutClanMember(9, 5, Report<ClanMemberData>(r)); }, "POST",
         "/clans/9/clan_members/5/kick_out", ""},
        {"BanClanMember", [](S& s, Replied r) { return s.BanClanMember(9, 5, Report<ClanMemberData>(r)); },
         "POST", "/clans/9/clan_members/5/ban", ""},
    };
}

}  // namespace Velmor::Testing
