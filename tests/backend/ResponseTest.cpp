/*
 * Builds Response objects from made-up replies and checks what they hold (records, failure flags,
 * messages) and what building them does elsewhere: the error log, the crash reports and the
 * current player record. Reply() and Clan() supply status and JSON; the fixture supplies the log,
 * the crash recorder and the player. The work is done during construction, so a test sets up the
 * player and the debug switch first, constructs, then reads the results at once. Log lines and
 * crash reports pile up from one construction to the next until a test clears them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/Response.h"
#include "records/ClanData.h"
#include "records/ClanMemberData.h"
#include "records/ClanMemberInviteData.h"
#include "records/ServiceRecords.h"
#include "tests/backend/BackendFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* Url = "https://api.example.test/users/me";

// Derives both failure marks from the status alone: 0 sets NoReply, 400 and above set ErrorStatus,
// and 200 sets neither. A 200 with a bad body therefore looks like a good reply here, and its
// failure has to come from reading the body.
Engine::WebResponse Reply(long status, std::string body) {
    Engine::WebResponse reply;
    reply.NoReply = status == 0;
    reply.ErrorStatus = status >= 400;
    reply.Status = status;
    reply.Body = std::move(body);
    reply.Url = Url;
    return reply;
}

// `extra` goes in just before the closing brace, so it must be empty or start with a comma. It may
// repeat a key already written, which one test uses to spoil the clan.
std::string Clan(int id, const std::string& extra = "") {
    return R"({"id":)" + std::to_string(id) +
           R"(,"name":"Iron","badge":2,"kind":"open","required_trophies":0,"score":5,"created_at":"2020-01-01T00:00:00")" +
           extra + "}";
}

class ResponseTest : public BackendFixture {
protected:
    // The switch is static and outlives the fixture. Clearing it here, not at the end of a test,
    // also covers a test that a failed ASSERT leaves early.
    ~ResponseTest() override { ReplyEnvelope::DebugResponses = false; }

    // The current player record, as start-up leaves it.
    std::shared_ptr<MyData> InstallPlayer() {
        // These numbers differ from those in the "my_data" replies below (RemoteId -1 against 77,
        // ThisWeekScore 1 against 120, Gems 300 against 1), so a field that was patched can be
        // told from one left alone. Each call installs a new record, which gives a looped test a
        // fresh start.
        player->record = std::make_shared<MyData>();
        player->record->Id = 5;
        player->record->RemoteId = -1;
        player->record->ThisWeekScore = 1;
        player->record->Gems = 300;
        return player->record;
    }

    // Takes lines of every log type, where Lines() takes one. The token test needs that, because a
    // leak would count at whatever level it was written.
    std::vector<std::string> AllLines() const {
        std::vector<std::string> lines;
        for (const LogLine& line : log) {
            lines.push_back(line.text);
        }
        return lines;
    }
};

// Every shape a back end answers with, as it sends it, to what the caller sees.
TEST_F(ResponseTest, ReplyTable) {
    struct Case {
        std::string name;
        long status;
        std::string body;
        // The flags set ("" for a success), and the records read: Result's, or Results' in order.
        std::string flags = "";
        std::vector<std::string> records = {};
        // Whether Results must be set at all. It separates an empty list, which has a value and no
        // records, from a reply without a list.
        bool list = false;
        std::string code = "";
        std::string versionMessage = "";
        // The one error line expected; left empty, the reply must log no error.
        std::string logLine = "";
        // The one crash report expected; left empty, none may be made. In the table a 500 and an
        // unreadable 200 are reported, while 401, 403, 406 and a missing reply are only logged.
        std::string crashReport = "";
    };
    const std::string at = std::string("[") + Url + "] ";
    const std::vector<Case> cases{
        {.name = "result object", .status = 200, .body = R"({"result":{"env":"a"}})", .records = {"a"}},
        {.name = "result array",
         .status = 200,
         .body = R"({"result":[{"env":"a"},{"env":"b"}]})",
         .records = {"a", "b"},
         .list = true},
        {.name = "bare object", .status = 200, .body = R"({"env":"a"})", .records = {"a"}},
        {.name = "bare array",
         .status = 200,
         .body = R"([{"env":"a"},{"env":"b"}])",
         .records = {"a", "b"},
         .list = true},
        {.name = "empty list", .status = 200, .body = R"({"result":[]})", .list = true},
        {.name = "result null reads the root",
         .status = 200,
         .body = R"({"result":null,"env":"root"})",
         .records = {"root"}},
        {.name = "403 with a code",
         .status = 403,
         .body = R"({"result":{"code":"bad_token","message":"Token refused"}})",
         .flags = "http auth",
         .code = "bad_token",
         .logLine = at + "403 Token refused"},
        {.name = "406 with an error",
         .status = 406,
         .body = R"({"error":"Update the app"})",
         .flags = "http version",
         .versionMessage = "Update the app",
         .logLine = at + "406 Update the app"},
        {.name = "406 with a code",
         .status = 406,
         .body = R"({"result":{"code":"old","message":"Too old"}})",
         .flags = "http version",
         .code = "old",
         .versionMessage = "Too old",
         .logLine = at + "406 Too old"},
        {.name = "401",
         .status = 401,
         .body = R"({"error":"Who are you"})",
         .flags = "http",
         .logLine = at + "401 Who are you"},
        {.name = "500 empty",
         .status = 500,
         .body = "",
         .flags = "http",
         .logLine = at + "500",
         .crashReport = "Response code 500"},
        {.name = "no reply", .status = 0, .body = "", .flags = "network", .logLine = at + "0"},
        {.name = "200 not JSON",
         .status = 200,
         .body = "<html>busy</html>",
         .flags = "http",
         .logLine = at + "200 reply unreadable: reply is not JSON",
         .crashReport = "Response code 200"},
        {.name = "200 empty",
         .status = 200,
         .body = "",
         .flags = "http",
         .logLine = at + "200 reply unreadable: reply is not JSON",
         .crashReport = "Response code 200"},
        {.name = "200 result is a number",
         .status = 200,
         .body = R"({"result":5})",
         .flags = "http",
         .logLine = at + "200 reply unreadable: result: a record must be a JSON object",
         .crashReport = "Response code 200"},
        {.name = "200 list holding a number",
         .status = 200,
         .body = R"([{"env":"a"},3])",
         .flags = "http",
         .logLine = at + "200 reply unreadable: [1]: a record must be a JSON object",
         .crashReport = "Response code 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, so the output of the row before must go before the next
        // response is built; otherwise the ElementsAre checks below would see two entries.
        log.clear();
        crashReports->reports.clear();
        const Response<ConfigData> response(Reply(c.status, c.body));
        std::string flags;
        // The order here fixes the order of words in Case::flags: a 403 sets HttpError and
        // AuthError and reads "http auth". The first entry names the pair type, which lets the
        // others be bare braces.
        for (const auto& [set, name] : {std::pair{response.NetworkError, "network"},
                                        {response.HttpError, "http"},
                                        {response.AuthError, "auth"},
                                        {response.VersionError, "version"}}) {
            if (set) {
                flags += flags.empty() ? name : std::string(" ") + name;
            }
        }
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(response.Success(), c.flags.empty());
        std::vector<std::string> records;
        // Result and Results are gathered into one list, so a reply that filled both would show up
        // as a surplus record.
        if (response.Result) {
            records.push_back(response.Result->Env.value_or(""));
        }
        // value_or gives a vector by value, and the loop keeps that temporary alive while it runs.
        // A reply without a list just adds nothing.
        for (const auto& record : response.Results.value_or(std::vector<std::shared_ptr<ConfigData>>())) {
            records.push_back(record->Env.value_or(""));
        }
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(response.Results.has_value(), c.list);
        EXPECT_EQ(response.HttpErrorCode, c.code);
        EXPECT_EQ(response.VersionErrorMessage, c.versionMessage);
        if (c.logLine.empty()) {
            EXPECT_THAT(Lines(Engine::LogType::Error), IsEmpty());
        } else {
            EXPECT_THAT(Lines(Engine::LogType::Error), ElementsAre(c.logLine));
        }
        if (c.crashReport.empty()) {
            EXPECT_THAT(crashReports->reports, IsEmpty());
        } else {
            EXPECT_THAT(crashReports->reports, ElementsAre(c.crashReport));
        }
    }
}

TEST_F(ResponseTest, ReadyRecordsAndReplyTextMakeSuccessfulReplies) {
    const Response<ConfigData> one(std::make_shared<ConfigData>());
    EXPECT_TRUE(one.Success());
    EXPECT_NE(one.Result, nullptr);
    // Two null pointers, not two records: success and the size must hold without looking at the
    // entries.
    const Response<ConfigData> list(std::vector<std::shared_ptr<ConfigData>>(2));
    EXPECT_TRUE(list.Success());
    EXPECT_EQ(list.Results->size(), 2u);

    // Text brings no status with it, so success depends on reading the JSON alone.
    const Response<ConfigData> text(std::string_view(R"({"result":{"env":"production"}})"));
    EXPECT_TRUE(text.Success());
    ASSERT_NE(text.Result, nullptr);
    EXPECT_TRUE(text.Result->IsProduction());

    // The text stops in the middle of an object. It is reported as HttpError although no HTTP
    // exchange took place, so callers have one flag to test for an unreadable body.
    const Response<ConfigData> broken(std::string_view("{\"result\":"));
    EXPECT_FALSE(broken.Success());
    EXPECT_TRUE(broken.HttpError);
    EXPECT_EQ(broken.Result, nullptr);
}

// Records that refer to each other are held so the links resolve, however the reply reaches them.
TEST_F(ResponseTest, LinkedRecordsKeepTheirLinks) {
    // The JSON only nests downwards: the clan holds the member and the member holds user 42.
    // Neither the clan nor the role is written inside the user, so both must be filled in from the
    // records around it.
    const std::string member = R"({"id":1,"role":"elder","kick_out_remaining_seconds":0,"user":{"id":42}})";
    const Response<ClanData> clans(
        Reply(200, "{\"result\":[" + Clan(7, ",\"clan_members\":[" + member + "]") + "]}"));
    ASSERT_TRUE(clans.Success());
    const auto& clan = clans.Results->at(0);
    ASSERT_EQ(clan->ClanMembersList.size(), 1u);
    // Compares addresses, not ids. A second copy of clan 7 would have the right id and still break
    // the link.
    EXPECT_EQ(clan->ClanMembersList[0]->Clan.Get(), clan.get());
    const auto user = clan->ClanMembersList[0]->User.Get();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Clan(), clan.get());
    EXPECT_EQ(user->Role(), ClanMemberRole::Elder);

    const Response<MyData> account(Reply(
        200, R"({"result":{"id":3,"clan_member_invites":[{"id":9,"state":"pending_user_response"}]}})"));
    ASSERT_TRUE(account.Success());
    ASSERT_EQ(account.Result->ClanMemberInvitesList.size(), 1u);
    // The invitation names no user in the JSON; it must point back at the account that holds it.
    EXPECT_EQ(account.Result->ClanMemberInvitesList[0]->User.Get(), account.Result.get());
}

TEST_F(ResponseTest, MyDataPatchesThePlayerRecordOnSuccessAndOnFailure) {
    // A fragment without outer braces or commas: each body puts a comma before it and closes the
    // root object after it. The final brace in this text closes "my_data".
    const std::string myData =
        R"("my_data":{"id":77,"this_week_score":120,"last_week_score":90,"row_number":4,)"
        R"("this_week_row_number":2,"last_week_row_number":6,"gems":1,"clan":)" +
        Clan(8) + R"(,"clan_member_invites":[{"id":9,"state":"pending_user_response"}]})";
    struct Case {
        std::string name;
        long status;
        // Whether the invitations are expected to arrive. Scores, rows and clan are taken from
        // both replies, but invitations from the successful one only.
        bool invitations;
    };
    for (const Case& c : {Case{"success", 200, true}, Case{"failure", 500, false}}) {
        SCOPED_TRACE(c.name);
        const auto current = InstallPlayer();
        const Response<ConfigData> response(Reply(c.status, R"({"result":{"env":"a"},)" + myData + "}"));
        EXPECT_EQ(response.Success(), c.status == 200);
        // The reply's id lands in RemoteId; the local Id stays 5, as checked further down.
        EXPECT_EQ(current->RemoteId, 77);
        EXPECT_EQ(current->ThisWeekScore, 120);
        EXPECT_EQ(current->LastWeekScore, 90);
        EXPECT_EQ(current->RowNumber, 4);
        EXPECT_EQ(current->ThisWeekRowNumber, 2);
        EXPECT_EQ(current->LastWeekRowNumber, 6);
        ASSERT_NE(current->Clan(), nullptr);
        EXPECT_EQ(current->Clan()->Id, 8);
        // Nothing else of the account comes from a reply's copy.
        EXPECT_EQ(current->Id, 5);
        EXPECT_EQ(current->Gems, 300);
        if (c.invitations) {
            ASSERT_EQ(current->ClanMemberInvitesList.size(), 1u);
            EXPECT_EQ(current->ClanMemberInvitesList[0]->Id, 9);
            // The invitation must be tied to the installed record, not to the account object read
            // from the reply.
            EXPECT_EQ(current->ClanMemberInvitesList[0]->User.Get(), current.get());
        } else {
            EXPECT_THAT(current->ClanMemberInvitesList, IsEmpty());
        }
    }
}

TEST_F(ResponseTest, ReplyTextPatchesOnlyClanAndInvitations) {
    const auto current = InstallPlayer();
    const Response<ConfigData> response(
        std::string_view(R"({"env":"a","my_data":{"id":77,"clan":)" + Clan(8) +
                         R"(,"clan_member_invites":[{"id":9,"state":"pending_user_response"}]}})"));
    EXPECT_TRUE(response.Success());
    // The text carries id 77 just as a web reply does, yet RemoteId keeps its -1: that field is
    // patched from web replies only.
    EXPECT_EQ(current->RemoteId, -1);
    ASSERT_NE(current->Clan(), nullptr);
    EXPECT_EQ(current->Clan()->Id, 8);
    EXPECT_EQ(current->ClanMemberInvitesList.size(), 1u);
}

// A "my_data" that cannot be read changes nothing of the player, costs a failed reply none of its
// texts, and turns a success into a failure without records; every reply still ends normally.
TEST_F(ResponseTest, UnreadableMyDataChangesNothingAndKeepsTheReplyTexts) {
    // "kind" appears twice, first "open" and then "secret", which makes the clan unreadable while
    // the id 77 before it reads well. Patching field by field during reading would leave RemoteId
    // at 77, and the last checks would catch it.
    const std::string badMyData = R"("my_data":{"id":77,"clan":)" + Clan(8, R"(,"kind":"secret")") + "}";
    const auto current = InstallPlayer();

    const Response<ConfigData> refused(Reply(406, R"({"error":"Update the app",)" + badMyData + "}"));
    EXPECT_TRUE(refused.VersionError);
    EXPECT_EQ(refused.VersionErrorMessage, "Update the app");

    const Response<ConfigData> accepted(Reply(200, R"({"result":{"env":"a"},)" + badMyData + "}"));
    EXPECT_FALSE(accepted.Success());
    EXPECT_TRUE(accepted.HttpError);
    EXPECT_EQ(accepted.Result, nullptr);
    EXPECT_THAT(Lines(Engine::LogType::Error), Contains(HasSubstr("200 reply unreadable: my_data")));

    // Checked once for both replies, as both were read against the same player.
    EXPECT_EQ(current->RemoteId, -1);
    EXPECT_EQ(current->Clan(), nullptr);
}

TEST_F(ResponseTest, MyDataWithoutAPlayerRecordIsPassedOver) {
    // InstallPlayer() is not called, so there is nothing to patch; the reply itself must still
    // succeed with its record.
    const Response<ConfigData> response(Reply(200, R"({"env":"a","my_data":{"id":77}})"));
    EXPECT_TRUE(response.Success());
    EXPECT_NE(response.Result, nullptr);
}

// Until the app installs its own, crash reports go to the platform's reporter under the player's id.
TEST_F(ResponseTest, CrashReportsReachThePlatformReporterForThePlayer) {
    // Takes away the recorder the fixture works with, so the report shows up as a log line
    // instead. The user in it is Id 5, not RemoteId, which is -1 at this point.
    AppServices::SetCrashReporting(nullptr);
    InstallPlayer();
    const Response<ConfigData> response(Reply(500, ""));
    EXPECT_THAT(Lines(Engine::LogType::Log),
                ElementsAre("Crash report (non-fatal, user 5): Response code 500"));
}

TEST_F(ResponseTest, NoTokenReachesALogLine) {
    InstallPlayer();
    ReplyEnvelope::DebugResponses = true;
    // Puts values to hide at several depths: in the result, in "my_data", and in an object inside
    // an array. The key names vary too, with mixed case, a prefix and a number as value, so hiding
    // cannot rely on one exact name or on strings.
    const std::string body =
        R"({"result":{"env":"a","token":"s3cret-1"},"my_data":{"id":1,"token":"s3cret-2","Firebase_Token":7,)"
        R"("nested":[{"x_signature":"s3cret-3"}]}})";
    const Response<ConfigData> success(Reply(200, body));
    ASSERT_TRUE(success.Success());
    // Proves that the body was logged at all. Without this, the loop at the end would also pass on
    // an empty log.
    EXPECT_THAT(AllLines(), Contains(HasSubstr("<hidden>")));
    const Response<ConfigData> failure(Reply(403, body));
    ASSERT_FALSE(failure.Success());
    // Well-formed JSON, 200 arrays deep, with debug logging on: it must end as an ordinary failed
    // response.
    const Response<ConfigData> deep(Reply(200, std::string(200, '[') + std::string(200, ']')));
    EXPECT_FALSE(deep.Success());
    for (const std::string& line : AllLines()) {
        EXPECT_THAT(line, Not(HasSubstr("s3cret")));
    }
}

}  // namespace
}  // namespace Velmor::Testing
