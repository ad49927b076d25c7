/*
 * Runs a DataService through the engine's web client against an in-process back end and checks
 * both ends: what the server received and what the callback was told. Each test wakes the fixture
 * at the back end's address, starts a request as a task, then steps frames until the reply
 * arrives. The callback writes its findings into an Outcome that the test reads afterwards.
 * Configuration comes before waking, and the back end's mode is set before the request it should
 * affect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/DataService.h"
#include "engine/WebClient.h"
#include "records/ClanMemberData.h"
#include "tests/backend/RestFixture.h"
#include "tests/support/LoopbackBackEnd.h"

namespace Velmor::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The REST client through the engine's web client, against the loopback back end.
class RestLoopbackTest : public RestFixture {
protected:
    // The back end must be running before a test asks it for its Url.
    RestLoopbackTest() {
        backEnd.Start();
        service = std::make_unique<DataService>();
    }

    // Text in `more` lands in the same [server] section, so "requesttimeout=1\n" becomes a second
    // setting beside the key. Both tests that use this call it before WakeUp.
    void Configure(const std::string& key, const std::string& more = "") {
        UseConfiguration("[server]\nsigningkey=" + key + "\n" + more);
    }

    // Frames until the count of replies reaches the goal, waiting on the network between them.
    void StepUntilReplies(const int& replies, int goal, int maxFrames = 1000) {
        // `replies` is a reference because the callback raises it while this loop runs; a copy
        // would stay at its first value. If the goal is not reached the loop ends quietly after
        // maxFrames, and the caller's check of the count reports it.
        for (int frame = 0; frame < maxFrames && replies < goal; ++frame) {
            host().Web().Wait(10);
            runner->Step();
        }
        // Any second callback would come within these frames.
        runner->Step(3);
    }

    struct Outcome {
        int replies = 0;
        bool success = false;
        bool networkError = false;
        bool authError = false;
        bool versionError = false;
        std::string versionMessage;
        bool records = false;
    };

    // The callback holds a reference, so the outcome must outlive any reply that can still come.
    // Counting replies, not just noting one, is what exposes a double callback.
    Replied Into(Outcome& outcome) {
        return [&outcome](const ReplyEnvelope& reply, bool records) {
            ++outcome.replies;
            outcome.success = reply.Success();
            outcome.networkError = reply.NetworkError;
            outcome.authError = reply.AuthError;
            outcome.versionError = reply.VersionError;
            outcome.versionMessage = reply.VersionErrorMessage;
            outcome.records = records;
        };
    }

    // Starts from a fresh Outcome, so flags from an earlier request in the same test cannot leak
    // into this one.
    Outcome Run(const std::function<Engine::Task(DataService&, Replied)>& start) {
        Outcome outcome;
        owner().StartTask(start(*service, Into(outcome)));
        StepUntilReplies(outcome.replies, 1);
        return outcome;
    }

    LoopbackBackEnd backEnd{TestKey};
};

// Every operation signed with the shared key and the saved token reaches its route, is accepted
// and its reply read into records.
TEST_F(RestLoopbackTest, EveryOperationIsAcceptedSigned) {
    SaveToken("loopback-token");
    WakeUp(backEnd.Url());
    for (const RestOperation& operation : RestOperations()) {
        SCOPED_TRACE(operation.Name);
        // The back end keeps the requests of the whole loop, so each turn compares with the count
        // before it.
        const std::size_t before = backEnd.Requests().size();
        const Outcome outcome = Run(operation.Start);
        EXPECT_EQ(outcome.replies, 1);
        EXPECT_TRUE(outcome.success);
        EXPECT_TRUE(outcome.records);
        const auto requests = backEnd.Requests();
        // Stops the test here if nothing arrived, since back() on an empty list is undefined.
        ASSERT_EQ(requests.size(), before + 1);
        const auto& received = requests.back();
        EXPECT_EQ(received.Method, operation.Method);
        EXPECT_EQ(received.Target, operation.Target);
        EXPECT_EQ(received.Body, operation.Body);
        EXPECT_EQ(received.Token, "loopback-token");
        EXPECT_TRUE(received.SignatureValid);
    }
}

TEST_F(RestLoopbackTest, AWrongKeyIsRefused) {
    // The back end checks signatures with TestKey, so a client signing with another key gets a
    // 403.
    Configure("AnotherKey0123456789abcdefghijkl");
    WakeUp(backEnd.Url());
    const Outcome outcome =
        Run([](DataService& s, Replied r) { return s.SendUserName("Ann", Report<MyData>(r)); });
    EXPECT_EQ(outcome.replies, 1);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.authError);
    EXPECT_THAT(Lines(Engine::LogType::Error),
                Contains("[" + backEnd.Url() + "/users/me] 403 signature mismatch"));
    EXPECT_THAT(crashReports->reports, ::testing::IsEmpty());
}

// A refused version and a plain 500 are told apart by the flags. The 500 did arrive, so it is no
// network error, and unlike the 403 and the closed port it also files a crash report.
TEST_F(RestLoopbackTest, ErrorRepliesAsTheBackEndSendsThem) {
    WakeUp(backEnd.Url());
    backEnd.SetMode(LoopbackBackEnd::Mode::RefuseVersion);
    Outcome outcome = Run([](DataService& s, Replied r) { return s.GetConfig(Report<ConfigData>(r)); });
    EXPECT_EQ(outcome.replies, 1);
    EXPECT_TRUE(outcome.versionError);
    EXPECT_EQ(outcome.versionMessage, LoopbackBackEnd::VersionMessage);

    backEnd.SetMode(LoopbackBackEnd::Mode::FailEmpty);
    outcome = Run([](DataService& s, Replied r) { return s.GetConfig(Report<ConfigData>(r)); });
    EXPECT_EQ(outcome.replies, 1);
    EXPECT_FALSE(outcome.success);
    EXPECT_FALSE(outcome.networkError);
    EXPECT_THAT(Lines(Engine::LogType::Error), Contains("[" + backEnd.Url() + "/config] 500"));
    EXPECT_THAT(crashReports->reports, ElementsAre("Response code 500"));
}

// No HTTP status exists when the connection fails, so the log line ends in 0.
TEST_F(RestLoopbackTest, AClosedPortIsANetworkErrorWithOneCallback) {
    WakeUp(backEnd.Url());
    backEnd.RefuseConnections();
    const Outcome outcome =
        Run([](DataService& s, Replied r) { return s.JoinClan(9, Report<ClanMemberData>(r)); });
    EXPECT_EQ(outcome.replies, 1);
    EXPECT_TRUE(outcome.networkError);
    EXPECT_THAT(Lines(Engine::LogType::Error), Contains("[" + backEnd.Url() + "/clans/9/clan_members] 0"));
    EXPECT_THAT(crashReports->reports, ::testing::IsEmpty());
}

TEST_F(RestLoopbackTest, TheReplyOfADeleteIsRead) {
    WakeUp(backEnd.Url());
    std::shared_ptr<ClanMemberData> member;
    int replies = 0;
    owner().StartTask(service->LeaveClan(9, [&](Response<ClanMemberData> reply) {
        ++replies;
        // The shared pointer keeps the record alive after the reply itself is gone.
        member = reply.Result;
    }));
    StepUntilReplies(replies, 1);
    EXPECT_EQ(replies, 1);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Id, 5);
    EXPECT_EQ(member->Role, ClanMemberRole::Elder);
}

TEST_F(RestLoopbackTest, AHeldReplyTimesOutWithOneCallback) {
    Configure(TestKey, "requesttimeout=1\n");
    WakeUp(backEnd.Url());
    backEnd.SetMode(LoopbackBackEnd::Mode::Hold);
    // The outcome lives in the test instead of in Run because the late reply is released further
    // down and must still find it.
    Outcome outcome;
    owner().StartTask(service->GetConfig(Report<ConfigData>(Into(outcome))));
    StepUntilReplies(outcome.replies, 1);
    // The back end has the request and still holds its reply.
    EXPECT_EQ(backEnd.Requests().size(), 1u);
    EXPECT_EQ(outcome.replies, 1);
    EXPECT_TRUE(outcome.networkError);
    backEnd.Release();
    // Frames after the release give the late reply its chance to cause a second callback; the
    // count must stay at 1.
    runner->Step(3);
    EXPECT_EQ(outcome.replies, 1);
}

}  // namespace
}  // namespace Velmor::Testing
