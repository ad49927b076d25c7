/*
 * Runs DataService calls over a transport that only records, and checks the requests that go out
 * and the callbacks that come back. A call gives a task; starting it on owner() puts the request
 * in transport->sent, Answer() completes it, and runner->Step() lets frames pass so that the
 * caller's callback runs. WakeUp() has to come first, since it gives the service its host, and
 * SaveToken() sets the token that requests carry. Tests that loop clear the recorded requests,
 * logs or saves before each round.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/DataService.h"
#include "backend/SaveGame.h"
#include "runtime/Util.h"
#include "tests/backend/RestFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class RestClientTest : public RestFixture {};

// Every operation to the request the back end sees: method, full URL and form bytes, the time-out;
// and one callback, never inside the call.
TEST_F(RestClientTest, EndpointTable) {
    WakeUp();
    for (const RestOperation& operation : RestOperations()) {
        SCOPED_TRACE(operation.Name);
        // Leaves this operation's request at index 0.
        transport->sent.clear();
        int replies = 0;
        bool httpError = false;
        owner().StartTask(operation.Start(*service, [&](const ReplyEnvelope& reply, bool) {
            ++replies;
            httpError = reply.HttpError;
        }));
        // No frame has passed yet: starting the task is enough to send the request.
        ASSERT_EQ(transport->sent.size(), 1u);
        const Engine::WebRequest& request = transport->sent[0].Request;
        EXPECT_EQ(request.Method, operation.Method);
        EXPECT_EQ(request.Url, TestHost + operation.Target);
        EXPECT_EQ(request.Body, operation.Body);
        EXPECT_EQ(request.ContentType, operation.Method == "POST" ? "application/x-www-form-urlencoded" : "");
        EXPECT_EQ(request.TimeoutSeconds, 30);

        // A failure status serves every operation alike, because no body has to fit the record
        // type that the operation reads.
        transport->Answer(500);
        // Answering does not run the caller's callback; that waits for a frame. Three frames are
        // then run, more than needed, so that a second callback would raise the count above 1.
        EXPECT_EQ(replies, 0);
        runner->Step(3);
        EXPECT_EQ(replies, 1);
        EXPECT_TRUE(httpError);
    }
}

TEST_F(RestClientTest, HeadersInOrderWithAndWithoutAToken) {
    struct Case {
        std::string name;
        // Nullopt is a player without a token. An empty string must act the same way, as the last
        // row checks.
        std::optional<std::string> token;
        std::function<Engine::Task()> start;
        // The header names in the exact order sent; a swapped pair fails the comparison.
        std::vector<std::string> names;
        // HMAC-SHA1 with the test key, worked out apart from this code (openssl dgst -sha1 -hmac).
        std::string signature;
    };
    const std::vector<std::string> withToken{"X-TOKEN", "X-SIGNATURE", "X-PLATFORM", "X-DEVICE",
                                             "X-BUNDLE-VERSION"};
    const std::vector<std::string> withoutToken{"X-SIGNATURE", "X-PLATFORM", "X-DEVICE", "X-BUNDLE-VERSION"};
    // The calls are wrapped in lambdas so that each one is made only after its row's token has
    // been saved.
    const auto sendName = [this] { return service->SendUserName("Ann Lee", {}); };
    const auto getConfig = [this] { return service->GetConfig({}); };
    const auto leaveClan = [this] { return service->LeaveClan(9, {}); };
    // The signed message is the form body followed directly by the token. The GET and the DELETE
    // rows have no body and the same token, and so the same signature: method and URL play no part
    // in it. With neither body nor token the message is empty, but it is still signed.
    const std::vector<Case> cases{
        // Over "user%5Bname%5D=Ann%20Lee" followed by "token-abc".
        {"body and token", "token-abc", sendName, withToken, "c44471f5b8068bdb7e1c691ee93ff41d179f5fbf"},
        {"body alone", std::nullopt, sendName, withoutToken, "b621300b402de132bec3415e16d3d238e8d89212"},
        {"token alone (GET)", "token-abc", getConfig, withToken, "e25fb70ddb81049019edc920fe9c20455b385223"},
        {"token alone (DELETE)", "token-abc", leaveClan, withToken,
         "e25fb70ddb81049019edc920fe9c20455b385223"},
        {"empty message", std::nullopt, getConfig, withoutToken, "151cc8c21a9ff5fe86fb388b8c0e179bcc504ba7"},
        {"an empty token is none", "", getConfig, withoutToken, "151cc8c21a9ff5fe86fb388b8c0e179bcc504ba7"},
    };
    WakeUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveToken(c.token);
        transport->sent.clear();
        owner().StartTask(c.start());
        ASSERT_EQ(transport->sent.size(), 1u);
        const Engine::WebRequest& request = transport->sent[0].Request;
        std::vector<std::string> names;
        for (const auto& [name, value] : request.Headers) {
            names.push_back(name);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(Header(request, "X-SIGNATURE"), c.signature);
        EXPECT_EQ(Header(request, "X-PLATFORM"), "Android");
        EXPECT_EQ(Header(request, "X-DEVICE"), Util::DeviceModel());
        EXPECT_FALSE(Util::DeviceModel().empty());
        EXPECT_EQ(Header(request, "X-BUNDLE-VERSION"), "12");
        // Also guards the dereference: the rows that expect X-TOKEN are the ones whose token has a
        // value.
        if (c.names == withToken) {
            EXPECT_EQ(Header(request, "X-TOKEN"), *c.token);
        }
        // Closes the request as a network failure so that its task can end; the frames after the
        // loop let it do so.
        transport->Answer(0);
    }
    runner->Step(2);
}

// Most requests take the host and token of the moment they first run; the chest and part requests
// those of the call.
TEST_F(RestClientTest, WhenTheRequestIsBuilt) {
    WakeUp();
    SaveToken(std::nullopt);
    // All three tasks are made while no token is saved and started after one is. GetConfig reads
    // the token when it starts and sends the new one; OpenChest and Equip read it during the call
    // and send none.
    Engine::Task config = service->GetConfig({});
    Engine::Task open = service->OpenChest(WithId<ChestData>(4), {});
    Engine::Task equip = service->Equip(WithId<ArmData>(5), {});
    SaveToken("later-token");
    owner().StartTask(std::move(config));
    owner().StartTask(std::move(open));
    owner().StartTask(std::move(equip));
    // Requests are recorded in the order the tasks were started, which is what ties the indexes
    // below to the calls.
    ASSERT_EQ(transport->sent.size(), 3u);
    EXPECT_EQ(Header(transport->sent[0].Request, "X-TOKEN"), "later-token");
    EXPECT_EQ(Header(transport->sent[1].Request, "X-TOKEN"), "<none>");
    EXPECT_EQ(Header(transport->sent[2].Request, "X-TOKEN"), "<none>");
}

// Registration and sync adopt a new token before the callback; nothing else changes the saved one.
TEST_F(RestClientTest, TokenRule) {
    struct Case {
        std::string name;
        long status;
        std::string body;
        std::string savedAfter;
        // Whether the reply must cause a save. An equal token leaves the same text behind but must
        // not write again, so savedAfter alone could not tell the two apart.
        bool saved;
    };
    // A token is adopted only from a successful reply, and only if it is new and not empty. One
    // with a line break is refused because it would later go out as the X-TOKEN header, where the
    // break would start another header line.
    const std::vector<Case> cases{
        {"new token", 200, R"({"result":{"id":41,"token":"new-token"}})", "new-token", true},
        {"equal token", 200, R"({"result":{"id":41,"token":"old-token"}})", "old-token", false},
        {"no token", 200, R"({"result":{"id":41}})", "old-token", false},
        {"null token", 200, R"({"result":{"id":41,"token":null}})", "old-token", false},
        {"empty token", 200, R"({"result":{"id":41,"token":""}})", "old-token", false},
        {"token with a line break", 200, R"({"result":{"id":41,"token":"a\r\nX-Evil: 1"}})", "old-token",
         false},
        {"failed reply", 403, R"({"result":{"id":41,"token":"new-token"}})", "old-token", false},
        {"no reply", 0, "", "old-token", false},
    };
    WakeUp();
    // Both calls must keep the same rule, so the eight rows run twice.
    for (const bool create : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((create ? "CreateUser: " : "SyncUser: ") + c.name);
            SaveToken("old-token");
            // Cleared after the old token is set, so the count holds only saves caused by the
            // reply.
            gameServices->saves.clear();
            std::optional<std::string> seenInCallback;
            std::size_t savesBeforeCallback = 0;
            int replies = 0;
            // Takes its readings inside the callback, since the order is what matters: by then the
            // token must be in memory and the save made. Reading them after the frames could not
            // show which came first.
            const auto callback = [&](Response<MyData>) {
                ++replies;
                seenInCallback = SaveManager::Current().MyData->Token;
                savesBeforeCallback = gameServices->saves.size();
            };
            owner().StartTask(create ? service->CreateUser("Ann", 0, 1, 0, 0, Equipped(), callback)
                                     : service->SyncUser("Ann", 0, 1, 0, 0, Equipped(), callback));
            transport->Answer(c.status, c.body);
            runner->Step(2);
            EXPECT_EQ(replies, 1);
            // If the callback never ran, this is still nullopt and the comparison fails.
            EXPECT_EQ(seenInCallback, c.savedAfter);
            EXPECT_EQ(savesBeforeCallback, c.saved ? 1u : 0u);
            // The count after the callback must equal the one seen in it, so no second save
            // follows.
            EXPECT_EQ(gameServices->saves.size(), c.saved ? 1u : 0u);
        }
    }
}

// The adopted token is in the save file for the next run.
TEST_F(RestClientTest, AdoptedTokenIsInTheSaveFile) {
    WakeUp();
    SaveToken("old-token");
    owner().StartTask(service->CreateUser("Ann", 0, 1, 0, 0, Equipped(), {}));
    transport->Answer(200, R"({"result":{"id":41,"token":"new-token"}})");
    runner->Step(2);
    Restart();
    EXPECT_EQ(SaveManager::Current().MyData->Token, "new-token");
}

// Without a host nothing goes out, and the caller still hears of it once, a frame later.
TEST_F(RestClientTest, NothingIsSentWithoutAHost) {
    int replies = 0;
    bool networkError = false;
    const Replied replied = [&](const ReplyEnvelope& reply, bool) {
        ++replies;
        networkError = reply.NetworkError;
    };
    // One call of each kind: GetConfig builds its request when the task starts, OpenChest during
    // the call. WakeUp() was not run, so both find no host, and both must report it the same way.
    owner().StartTask(service->GetConfig(Report<ConfigData>(replied)));
    owner().StartTask(service->OpenChest(WithId<ChestData>(4), Report<ChestData>(replied)));
    EXPECT_EQ(replies, 0);
    runner->Step();
    EXPECT_EQ(replies, 2);
    EXPECT_TRUE(networkError);
    // Further frames must not repeat the callbacks.
    runner->Step(3);
    EXPECT_EQ(replies, 2);
    EXPECT_THAT(transport->sent, IsEmpty());
    EXPECT_THAT(Lines(Engine::LogType::Error),
                ElementsAre(HasSubstr("GET /config not sent"), HasSubstr("POST /chests/4/open not sent")));
}

TEST_F(RestClientTest, WakeUpRefusesWhatItCannotSendSafely) {
    struct Case {
        std::string name;
        std::string url;
        std::string configuration;
        // Empty: accepted.
        std::string refusal;
    };
    const std::string key = std::string("signingkey=") + TestKey + "\n";
    const std::vector<Case> cases{
        {"https", "https://api.example.test", "[server]\n" + key, ""},
        {"plain HTTP on this machine", "http://127.0.0.1:3000", "[server]\n" + key, ""},
        {"plain HTTP to another machine", "http://api.example.test", "[server]\n" + key, "in clear"},
        {"no scheme", "api.example.test", "[server]\n" + key, "not an http:// or https:// address"},
        {"another scheme", "file:///etc/passwd", "[server]\n" + key, "not an http:// or https:// address"},
        {"empty", "", "[server]\n" + key, "not an http:// or https:// address"},
        {"no signing key", "https://api.example.test", "[server]\napiurl=https://api.example.test\n",
         "no signing key"},
        {"empty signing key", "https://api.example.test", "[server]\nsigningkey=\n", "no signing key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseConfiguration(c.configuration);
        // A new service for each row, because a host accepted in an earlier row would otherwise
        // still be there when a refused one is checked for "".
        service = std::make_unique<DataService>(transport);
        log.clear();
        WakeUp(c.url);
        if (c.refusal.empty()) {
            EXPECT_EQ(service->Host(), c.url);
            EXPECT_THAT(Lines(Engine::LogType::Error), IsEmpty());
        } else {
            // A refused address leaves the host empty, which is the state in which nothing is
            // sent.
            EXPECT_EQ(service->Host(), "");
            EXPECT_THAT(Lines(Engine::LogType::Error), ElementsAre(HasSubstr(c.refusal)));
        }
    }
}

TEST_F(RestClientTest, TimeOutIsASetting) {
    struct Case {
        // A whole configuration line, added under [server]; empty means the setting is absent.
        std::string value;
        long seconds;
        bool warned;
    };
    // A value that cannot be used gives the default of 30 and one warning; an absent one gives 30
    // silently. "5s" is refused as a whole, not read as 5, and the row of nines lies beyond a
    // 64-bit integer.
    const std::vector<Case> cases{
        {"", 30, false},
        {"requesttimeout=5\n", 5, false},
        {"requesttimeout=0\n", 30, true},
        {"requesttimeout=-3\n", 30, true},
        {"requesttimeout=5s\n", 30, true},
        {"requesttimeout=ten\n", 30, true},
        {"requesttimeout=99999999999999999999\n", 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        UseConfiguration(std::string("[server]\nsigningkey=") + TestKey + "\n" + c.value);
        service = std::make_unique<DataService>(transport);
        transport->sent.clear();
        log.clear();
        WakeUp();
        owner().StartTask(service->GetConfig({}));
        ASSERT_EQ(transport->sent.size(), 1u);
        EXPECT_EQ(transport->sent[0].Request.TimeoutSeconds, c.seconds);
        EXPECT_EQ(Lines(Engine::LogType::Warning).size(), c.warned ? 1u : 0u);
        // Closes the request before the service is replaced in the next round.
        transport->Answer(0);
    }
}

// The debug switch shows what is sent, but never the token, the signature or a token field's value.
TEST_F(RestClientTest, RequestLog) {
    WakeUp();
    SaveToken("secret-token");
    owner().StartTask(service->SendFirebaseToken("fcm-secret", false, {}));
    owner().StartTask(service->LeaveClan(9, {}));
    // With the switch off, sending the Firebase token must not put its path in the log.
    EXPECT_THAT(Lines(Engine::LogType::Log), Not(Contains(HasSubstr("/users/me"))));

    DataService::DebugRequests = true;
    log.clear();
    owner().StartTask(service->SendFirebaseToken("fcm-secret", false, {}));
    owner().StartTask(service->SendUserName("Ann Lee", {}));
    owner().StartTask(service->LeaveClan(9, {}));
    owner().StartTask(service->GetConfig({}));
    owner().StartTask(service->JoinClan(9, {}));
    // JoinClan was sent last. It has no form body, so its signature covers the token alone and is
    // the same one that LeaveClan and GetConfig carry.
    const std::string signature = Header(transport->sent.back().Request, "X-SIGNATURE");
    // A request with a form body takes two lines, one without takes one. The body is shown as
    // sent, percent-encoded, with only the value of the token field replaced.
    EXPECT_THAT(Lines(Engine::LogType::Log),
                ElementsAre("POST: https://api.example.test/users/me",
                            "user%5Bfirebase_token%5D=<hidden>&user%5Bnotifications_enabled%5D=0",
                            "POST: https://api.example.test/users/me", "user%5Bname%5D=Ann%20Lee",
                            "DELETE: https://api.example.test/clans/9/clan_members",
                            "GET: https://api.example.test/config",
                            "POST: https://api.example.test/clans/9/clan_members"));
    // Both the saved token and the Firebase token contain "secret", so one search covers the two,
    // at every log level.
    for (const LogLine& line : log) {
        EXPECT_THAT(line.text, AllOf(Not(HasSubstr("secret")), Not(HasSubstr(signature))));
    }
}

// Arguments that cannot make a request fail in the call: no task, nothing sent.
TEST_F(RestClientTest, ProgrammingErrorsAreRefusedInTheCall) {
    // With a host in place, an empty transport at the end can only come from the refusals.
    WakeUp();
    EquippedParts withoutCannon = Equipped();
    withoutCannon.pop_back();
    std::shared_ptr<const ItemData> plainItem = std::make_shared<const ItemData>();
    // Each call is wrapped so that it runs inside the check below. The task is never started, so
    // the exception has to come from the call itself.
    const std::vector<std::pair<std::string, std::function<Engine::Task()>>> calls{
        {"a part record without a kind", [&] { return service->UpgradeItem(plainItem, {}); }},
        {"no part to upgrade", [&] { return service->UpgradeItem(nullptr, {}); }},
        {"no part to equip", [&] { return service->Equip(std::shared_ptr<const ArmData>(), {}); }},
        {"no chest", [&] { return service->OpenChest(nullptr, {}); }},
        {"no gold pack", [&] { return service->BuyGold(nullptr, {}); }},
        {"an equipped part missing", [&] { return service->SyncUser("Ann", 0, 1, 0, 0, withoutCannon, {}); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_ANY_THROW(call());
    }
    EXPECT_THAT(transport->sent, IsEmpty());
}

// The game server makes and finishes battles: the client has nothing to send.
TEST_F(RestClientTest, BattlesAreNotSentAndEndAFrameLater) {
    WakeUp();
    bool called = false;
    // The tasks end after one frame without running their callbacks, so code that waits for a
    // battle call has to watch the task, not the callback.
    const Engine::TaskHandle create = owner().StartTask(service->CreateBattle(
        41, [&](Response<BattleData>) { called = true; }, -1));
    const Engine::TaskHandle finish =
        owner().StartTask(service->FinishBattle(3, 41, [&](Response<BattleData>) { called = true; }));
    EXPECT_FALSE(create.IsDone());
    EXPECT_FALSE(finish.IsDone());
    runner->Step();
    EXPECT_TRUE(create.IsDone());
    EXPECT_TRUE(finish.IsDone());
    EXPECT_FALSE(called);
    EXPECT_THAT(transport->sent, IsEmpty());
}

}  // namespace
}  // namespace Velmor::Testing
