/*
 * Exercises the clan, member, invitation, chat and service records, above all the links that lead
 * from a member, user or invitation back to its holder. Two small builders produce the JSON, and a
 * template repeats the same checks for each way a caller may own a record. The remaining tests
 * cover how a role is found through the clan's list of members, what the links give once the
 * holder is gone, which replies are refused, and which fields a repeated fill keeps, replaces or
 * adds to.
 */
#include <gtest/gtest.h>

#include "records/ChatMessageData.h"
#include "records/ClanData.h"
#include "records/ClanMemberData.h"
#include "records/ClanMemberInviteData.h"
#include "records/MyData.h"
#include "records/ServiceRecords.h"
#include "tests/records/RecordTestSupport.h"

using namespace Velmor;
using Velmor::Test::Json;

namespace {

std::string Member(int id, int userId) {
    // The role is elder because a user without a working link to the clan reads as a plain member;
    // with role "member" a broken link would go unnoticed.
    return "{\"id\":" + std::to_string(id) +
           ",\"role\":\"elder\",\"kick_out_remaining_seconds\":0,\"user\":{\"id\":" + std::to_string(userId) +
           "}}";
}

std::string Clan(const std::string& extra) {
    // The extra text goes in right after the last field, so it must be empty or start with a
    // comma.
    return R"({"id":1,"badge":2,"kind":"invite_only","required_trophies":0,"score":5,"created_at":"2020-01-01T00:00:00")" +
           extra + "}";
}

TEST(ClanRecordsTest, ClanFillAndMembers) {
    ClanData clan;
    const std::string members =
        std::string(",\"clan_members\":[") + Member(1, 10) + "," + Member(2, 20) + "]";
    ASSERT_TRUE(RecordFill::Fill(clan, Clan(members)));
    EXPECT_EQ(clan.Kind, ClanKind::InviteOnly);
    EXPECT_EQ(clan.Members(), 2);
    // The search goes by the user's id, not the member's: 20 finds the member whose own Id is 2.
    const auto member = clan.FindClanMember(20);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Id, 2);
    EXPECT_EQ(clan.FindClanMember(99), nullptr);

    // A reply without clan_members keeps the two members, while the empty array in the next fill
    // removes them.
    ASSERT_TRUE(RecordFill::Fill(clan, Clan("")));
    EXPECT_EQ(clan.Members(), 2);
    ASSERT_TRUE(RecordFill::Fill(clan, Clan(",\"clan_members\":[]")));
    EXPECT_EQ(clan.Members(), 0);

    UserData loner;
    EXPECT_EQ(loner.Role(), ClanMemberRole::Member);
}

// Replies fill their records with the empty constructor and SetData, and callers keep them as
// plain objects, in a std::unique_ptr or shared: the links back to the holder must hold in
// every case, or an elder reads as a plain member and an invitation loses its user.
template <typename T, typename Check>
void ForEachWayOfHolding(const std::string& text, Check check) {
    {
        SCOPED_TRACE("plain object, empty constructor then SetData");
        // The record is built first and filled in place, so links made during SetData must point
        // to this very address. The check runs inside the block because the links are valid only
        // while the record lives.
        T record;
        ASSERT_TRUE(RecordFill::Fill(record, text));
        check(record);
    }
    {
        SCOPED_TRACE("std::unique_ptr, empty constructor then SetData");
        auto record = std::make_unique<T>();
        ASSERT_TRUE(RecordFill::Fill(*record, text));
        check(*record);
    }
    {
        SCOPED_TRACE("JSON constructor");
        Json json(text);
        // Here the links are made while the constructor is still running, before any smart pointer
        // could own the record.
        T record(json.Node());
        check(record);
    }
    {
        SCOPED_TRACE("shared ownership");
        Json json(text);
        const auto record = SharedFromJson<T>(json.Node());
        check(*record);
    }
}

TEST(ClanRecordsTest, BackReferencesHoldHoweverTheRecordIsHeld) {
    // The raw string starts by closing the banned list. The invitation carries neither clan nor
    // user, so its clan link can come only from the holder.
    const std::string clanText =
        Clan(",\"clan_members\":[" + Member(1, 10) + "," + Member(2, 20) + "],\"banned_clan_members\":[" +
             Member(3, 30) + R"(],"clan_member_invites":[{"id":4,"state":"pending_clan_response"}])");
    ForEachWayOfHolding<ClanData>(clanText, [](const ClanData& clan) {
        // Banned members need the same links as current ones, so both lists go through the same
        // loop, by pointer to avoid copying them.
        for (const auto* list : {&clan.ClanMembersList, &clan.BannedClanMembersList}) {
            // An empty list would let the loop pass without checking anything. A failed ASSERT
            // leaves just this lambda, not the test.
            ASSERT_FALSE(list->empty());
            for (const auto& member : *list) {
                EXPECT_EQ(member->Clan.Get(), &clan);
                ASSERT_NE(member->User.Get(), nullptr);
                // The user nested in a member reaches the clan as well, although its own JSON
                // holds nothing but an id.
                EXPECT_EQ(member->User.Get()->Clan(), &clan);
            }
        }
        const auto elder = clan.FindClanMember(20);
        ASSERT_NE(elder, nullptr);
        const UserData& user = *elder->User.Get();
        // The user must lead back to the same member object that the clan lists, not to an equal
        // copy; Role() then reads elder from it.
        EXPECT_EQ(user.ClanMember(), elder.get());
        EXPECT_EQ(user.Role(), ClanMemberRole::Elder);
        ASSERT_EQ(clan.ClanMemberInvitesList.size(), 1u);
        EXPECT_EQ(clan.ClanMemberInvitesList[0]->Clan.Get(), &clan);
    });

    ForEachWayOfHolding<MyData>(R"({"id":5,"clan_member_invites":[{"id":1,"state":"accepted"},
        {"id":2,"state":"pending_user_response"}]})",
                                [](const MyData& account) {
                                    ASSERT_EQ(account.ClanMemberInvitesList.size(), 2u);
                                    for (const auto& invite : account.ClanMemberInvitesList) {
                                        // An account is itself the invited user, so both
                                        // invitations point to the account object.
                                        EXPECT_EQ(invite->User.Get(), &account);
                                    }
                                });

    const std::string userText =
        R"({"id":20,"clan_member":{"id":2,"role":"co_leader","kick_out_remaining_seconds":0}})";
    ForEachWayOfHolding<UserData>(userText, [](const UserData& user) {
        ASSERT_NE(user.ClanMember(), nullptr);
        // The nested membership has no user in its JSON; the link is set by the user that holds
        // it.
        EXPECT_EQ(user.ClanMember()->User.Get(), &user);
    });
}

TEST(ClanRecordsTest, RoleComesFromTheClansListOfMembers) {
    const std::string clan = Clan(",\"clan_members\":[" + Member(1, 10) + "]");
    struct Case {
        const char* what;
        std::string user;
        ClanMemberRole role;
    };
    // The user texts carry no clan_member, so the role can come only from looking up the user's id
    // in the clan's list: 10 is listed and reads elder, 11 is not and falls back to member.
    const Case cases[] = {
        {"listed in the clan", R"({"id":10,"clan":)" + clan + "}", ClanMemberRole::Elder},
        {"not listed in the clan", R"({"id":11,"clan":)" + clan + "}", ClanMemberRole::Member},
        {"no clan", R"({"id":10})", ClanMemberRole::Member},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserData user;
        ASSERT_TRUE(RecordFill::Fill(user, c.user));
        EXPECT_EQ(user.Role(), c.role);
    }
}

TEST(ClanRecordsTest, LinksToAGoneHolderReadNone) {
    std::shared_ptr<ClanMemberData> kept;
    {
        ClanData clan;
        ASSERT_TRUE(RecordFill::Fill(clan, Clan(",\"clan_members\":[" + Member(1, 10) + "]")));
        // Shared ownership keeps the member alive after the clan is destroyed at the end of this
        // block.
        kept = clan.FindClanMember(10);
    }
    ASSERT_NE(kept, nullptr);
    // The link to the clan does not keep it alive and must read null instead of dangling. The
    // member's own user survives with it, and its role falls back to plain member because no clan
    // is left to search.
    EXPECT_EQ(kept->Clan.Get(), nullptr);
    ASSERT_NE(kept->User.Get(), nullptr);
    EXPECT_EQ(kept->User.Get()->Clan(), nullptr);
    EXPECT_EQ(kept->User.Get()->Role(), ClanMemberRole::Member);
}

TEST(ClanRecordsTest, FailuresAreReported) {
    // In order: no id, an id given as text, a kind in the wrong case, no creation date, a member
    // that cannot be filled and text that is not JSON. The fifth shows that one bad member fails
    // the whole clan.
    const std::string cases[] = {
        R"({"badge":2,"kind":"open","required_trophies":0,"score":5,"created_at":"2020-01-01"})",
        R"({"id":"1","badge":2,"kind":"open","required_trophies":0,"score":5,"created_at":"2020-01-01"})",
        R"({"id":1,"badge":2,"kind":"Invite_Only","required_trophies":0,"score":5,"created_at":"2020-01-01"})",
        R"({"id":1,"badge":2,"kind":"open","required_trophies":0,"score":5})",
        Clan(R"(,"clan_members":[{"id":1,"role":"leader","kick_out_remaining_seconds":0}])"),
        "not json",
    };
    for (const auto& text : cases) {
        // A new clan for each text, so that no value from an earlier case can hide a failure.
        ClanData clan;
        EXPECT_FALSE(RecordFill::Fill(clan, text)) << text;
    }
    ChatMessageData message;
    // This text differs from the plain message accepted in the ChatMessage test only by lacking
    // redeemed, so that key is required.
    EXPECT_FALSE(RecordFill::Fill(
        message, R"({"id":1,"kind":"message","created_at":"2020-01-01","max_donations":0})"));
}

TEST(ClanRecordsTest, InvitationKeepsTheUsersMembership) {
    // The clan appears twice in the text, under the invitation and under the user, and the
    // membership holds yet another user with id 5.
    const auto invite = Velmor::Test::Make<ClanMemberInviteData>(
        std::string(R"({"id":3,"state":"pending_user_response","clan":)") + Clan("") +
        R"(,"user":{"id":5,"clan":)" + Clan("") + R"(,"clan_member":)" + Member(9, 5) + "}}");
    EXPECT_EQ(invite->State, ClanMemberInviteState::PendingUserResponse);
    const UserData* user = invite->User.Get();
    ASSERT_NE(user, nullptr);
    ASSERT_NE(invite->Clan.Get(), nullptr);
    // Compared by address: the user must share the invitation's clan object, not a second one
    // built from its own JSON.
    EXPECT_EQ(user->Clan(), invite->Clan.Get());
    ASSERT_NE(user->ClanMember(), nullptr);
    EXPECT_EQ(user->ClanMember()->Id, 9);
    // The membership with Id 9 is kept, and its link goes to the invited user, not to the user
    // nested inside the membership.
    EXPECT_EQ(user->ClanMember()->User.Get(), user);
}

TEST(ClanRecordsTest, ChatMessage) {
    const auto message = Velmor::Test::Make<ChatMessageData>(
        R"({"id":1,"kind":"request","created_at":"2020-01-01T00:00:00","redeemed":"False","max_donations":4,
            "pilot":{"id":1},"cannon":{"id":2},"donations":[{"id":1,"points":2},{"id":2,"points":3}]})");
    EXPECT_EQ(message->Kind, ChatMessageKind::Request);
    EXPECT_FALSE(message->Redeemed);
    ASSERT_NE(message->RequestedItemData, nullptr);
    // The text holds both a pilot and a cannon, and the cannon becomes the requested item.
    EXPECT_EQ(message->RequestedItemData->CameraType(), ItemKind::Cannon);
    // The points of the donations are added up: 2 + 3 gives 5. The duration checked next is not in
    // the JSON, so it is the record's own value.
    EXPECT_EQ(message->ReceivedCards(), 5);
    EXPECT_FLOAT_EQ(message->RequestDuration, 8);

    const auto plain = Velmor::Test::Make<ChatMessageData>(
        R"({"id":1,"kind":"message","created_at":"2020-01-01","redeemed":true,"max_donations":0})");
    // Without a donations key the list stays unset, and ReceivedCards must give 0 without reading
    // it. The creation date here has no time part, which is accepted.
    EXPECT_FALSE(plain->ChatMessageDonationsData);
    EXPECT_EQ(plain->ReceivedCards(), 0);
}

TEST(ClanRecordsTest, ServiceRecords) {
    const auto vars = Velmor::Test::Make<GameVarsData>(R"({"max_tap_distance_cm":0.5})");
    EXPECT_FLOAT_EQ(vars->MaxTapDistanceCm, 0.5f);
    // A key left out overwrites the field with 0. The 0.2 set by the constructor holds only until
    // the record is filled.
    EXPECT_EQ(vars->MaxTapTime, 0.0f);
    EXPECT_FLOAT_EQ(GameVarsData().MaxTapTime, 0.2f);
    EXPECT_TRUE(Velmor::Test::Make<ConfigData>(R"({"env":"production"})")->IsProduction());
    EXPECT_FALSE(Velmor::Test::Make<ConfigData>(R"({"env":"Production"})")->IsProduction());

    LeaderboardData<UserData> board;
    ASSERT_TRUE(RecordFill::Fill(board, R"({"historic":[{"id":1},{"id":2}]})"));
    // Filling a board again appends: two entries plus one make three. That differs from a clan's
    // members, which a new list replaces, so a caller wanting a clean list needs a new board.
    ASSERT_TRUE(RecordFill::Fill(board, R"({"historic":[{"id":3}]})"));
    EXPECT_EQ(board.Historic.size(), 3u);
    EXPECT_TRUE(board.ThisWeek.empty());
    // The table gives the server's spelling, the same one that the clan fill reads.
    EXPECT_EQ(ClanData::LocalToRemoteClanKind().at(ClanKind::InviteOnly), "invite_only");
    EXPECT_EQ(ClanMemberData::ClanMemberRolePrivileges(ClanMemberRole::CoLeader), 2);
}

}  // namespace
