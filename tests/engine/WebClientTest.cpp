/*
 * Sends real HTTP requests to a loopback server and reads file URLs through the same client,
 * checking what the callback receives and when. Replies are handed over on the main thread during
 * runner->Step(), never inside Send() or Cancel(), so the tests alternate Wait() and Step() until
 * an operation is done. The server's handlers run on other threads and echo what they received,
 * which lets a test check the request from the reply. The /held route and the release flag keep a
 * request in flight for as long as a test needs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/WebClient.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace Velmor::Engine::Testing {
namespace {

class WebClientTest : public EngineFixture {
protected:
    void SetUp() override {
        // Routes are registered before Start(), so no request can arrive while the table is being
        // filled.
        auto& routes = server.Routes();
        routes.Get("/users/me", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("token=" + request.get_header_value("X-TOKEN"), "text/plain");
        });
        routes.Post("/users", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(
                request.get_param_value("name") + "|" + request.get_header_value("Content-Type"),
                "text/plain");
        });
        routes.Get("/forbidden", [](const httplib::Request&, httplib::Response& response) {
            response.status = 403;
            response.set_content("{\"error\":\"no\"}", "application/json");
        });
        routes.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            // Answers only once the test lets it, so a reply can be outlived or cancelled.
            for (int i = 0; i < 5000 && !release; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            response.set_content("held reply", "text/plain");
        });
        routes.Delete("/clans/7/clan_members",
                      [](const httplib::Request& request, httplib::Response& response) {
                          response.set_content("deleted " + request.body, "text/plain");
                      });
        server.Start();
    }

    // Sends one request and steps frames until its callback has run, then returns a copy of the
    // response. The loop ends after 2000 rounds at the latest, so a lost reply fails the test
    // instead of hanging it. The callback writes to locals of this function.
    WebResponse Run(const WebRequest& request) {
        WebResponse seen;
        bool called = false;
        auto operation = host().Web().Send(request, [&](const WebResponse& response) {
            seen = response;
            called = true;
        });
        for (int i = 0; i < 2000 && !called; ++i) {
            host().Web().Wait(10);
            runner->Step();
        }
        EXPECT_TRUE(called);
        EXPECT_TRUE(operation->IsDone());
        return seen;
    }

    // Frees a handler still waiting in /held, so that a test which ended early does not leave the
    // server busy until the handler's own bound.
    void TearDown() override { release = true; }

    // For tests that send with their own callback: it watches the operation and not the callback,
    // so it also works when the callback is dropped with its owner.
    bool StepUntilDone(const WebOperation& operation) {
        for (int i = 0; i < 2000 && !operation.IsDone(); ++i) {
            host().Web().Wait(10);
            runner->Step();
        }
        return operation.IsDone();
    }

    // Atomic because the test thread sets it while server threads poll it. It is declared before
    // the server and so destroyed after it, which keeps it valid for handlers still running as the
    // server goes down.
    std::atomic<bool> release{false};
    Velmor::Testing::LoopbackHttpServer server;
};

TEST_F(WebClientTest, GetWithCustomHeader) {
    WebRequest request = WebRequest::Get(server.Url("/users/me"));
    request.Headers.emplace_back("X-TOKEN", "abc");
    WebResponse response = Run(request);
    EXPECT_FALSE(response.NoReply);
    EXPECT_FALSE(response.ErrorStatus);
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.Body, "token=abc");
    EXPECT_EQ(response.Url, server.Url("/users/me"));
}

TEST_F(WebClientTest, PostSendsAnEncodedForm) {
    // The value contains both a space and an ampersand. Sent unencoded, the form would split at
    // the ampersand and the server would see the name as "a b".
    WebResponse response = Run(WebRequest::Post(server.Url("/users"), {{"name", "a b&c"}}));
    EXPECT_EQ(response.Body, "a b&c|application/x-www-form-urlencoded");
}

TEST_F(WebClientTest, ErrorStatusKeepsTheBody) {
    WebResponse response = Run(WebRequest::Get(server.Url("/forbidden")));
    EXPECT_FALSE(response.NoReply);
    // A status such as 403 is still a reply: ErrorStatus is set, NoReply is not, and the body
    // stays available for the caller to read the server's reason.
    EXPECT_TRUE(response.ErrorStatus);
    EXPECT_EQ(response.Status, 403);
    EXPECT_EQ(response.Body, "{\"error\":\"no\"}");
}

TEST_F(WebClientTest, DeleteCarriesABody) {
    WebResponse response = Run(WebRequest::Delete(server.Url("/clans/7/clan_members"), {{"user_id", "42"}}));
    EXPECT_EQ(response.Status, 200);
    // The server echoes the raw body, which shows that the fields of a DELETE travel form-encoded
    // in the body and not in the URL.
    EXPECT_EQ(response.Body, "deleted user_id=42");
}

TEST_F(WebClientTest, ClosedPortIsNoReply) {
    // The address is built while the server still runs; after Stop() nothing listens there and the
    // connection fails.
    std::string url = server.Url("/users/me");
    server.Stop();
    WebResponse response = Run(WebRequest::Get(url));
    EXPECT_TRUE(response.NoReply);
    // Without a reply there is no HTTP status, so it stays 0 and the reason is in Error.
    EXPECT_EQ(response.Status, 0);
    EXPECT_FALSE(response.Error.empty());
}

struct Screen : Component {};

TEST_F(WebClientTest, AReplyReachesItsOwnerOnlyWhileTheOwnerLives) {
    auto& closed = host().CreateObject("closed").AddComponent<Screen>();
    auto& open = host().CreateObject("open").AddComponent<Screen>();
    bool closedCalled = false;
    bool openCalled = false;
    auto lost = host().Web().Send(closed.LifeToken(), WebRequest::Get(server.Url("/held")),
                                  [&](const WebResponse&) { closedCalled = true; });
    auto kept = host().Web().Send(open.LifeToken(), WebRequest::Get(server.Url("/held")),
                                  [&](const WebResponse& response) { openCalled = response.Status == 200; });
    host().Destroy(closed.Object());
    // Completes the destruction while both requests are still held, so the owner is certainly gone
    // before either reply can arrive.
    runner->Step();
    release = true;
    EXPECT_TRUE(StepUntilDone(*lost));
    EXPECT_TRUE(StepUntilDone(*kept));
    EXPECT_FALSE(closedCalled);
    EXPECT_TRUE(openCalled);
    // Only the callback is tied to the owner. The operation itself still completes and keeps the
    // response for whoever holds it.
    EXPECT_EQ(lost->Response().Body, "held reply");
}

TEST_F(WebClientTest, ACancelledRequestEndsWithNoReplyAtTheNextPoll) {
    WebResponse cancelledReply;
    int cancelledCalls = 0;
    bool otherCalled = false;
    auto cancelled =
        host().Web().Send(WebRequest::Get(server.Url("/held")), [&](const WebResponse& response) {
            cancelledReply = response;
            ++cancelledCalls;
        });
    auto other =
        host().Web().Send(WebRequest::Get(server.Url("/users/me")),
                          [&](const WebResponse& response) { otherCalled = response.Status == 200; });
    host().Web().Cancel(*cancelled);
    // Cancelling does not call back from inside Cancel(); the caller gets its one callback during
    // the next step, with the request still held by the server.
    EXPECT_EQ(cancelledCalls, 0);
    runner->Step();
    EXPECT_EQ(cancelledCalls, 1);
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_TRUE(cancelledReply.NoReply);
    EXPECT_EQ(cancelledReply.Error, "cancelled");
    // A second cancel of a finished operation has no effect. The count is checked again at the
    // end, after the held reply was let go, so neither it nor the late reply may call back.
    host().Web().Cancel(*cancelled);
    release = true;
    EXPECT_TRUE(StepUntilDone(*other));
    EXPECT_TRUE(otherCalled);
    EXPECT_EQ(cancelledCalls, 1);
}

TEST_F(WebClientTest, ReadOnlyAssetsAreReadableAsFileUrlsAndNothingElseIs) {
    // The explicit length of 24 keeps the zero byte and what follows it; a text-based read or a
    // copy up to the first zero would return a shorter body.
    const std::string database("SQLite format 3\0\x01\x02 pages", 24);
    const auto assets = root / "Assets";
    std::ofstream(assets / "Stavrin 19.db", std::ios::binary) << database;
    std::ofstream(root / "secret.txt") << "private";
    std::filesystem::create_symlink(root / "secret.txt", assets / "link.txt");

    bool calledInside = true;
    WebResponse reply;
    auto read = host().Web().Send(WebRequest::Get(WebRequest::FileUrl(assets / "Stavrin 19.db")),
                                  [&](const WebResponse& response) { reply = response; });
    // Read between Send() and the first step: even a local file, which needs no network, is
    // answered only on the next frame, so callers see one order of events for both kinds of URL.
    calledInside = read->IsDone();
    runner->Step();
    EXPECT_FALSE(calledInside);
    ASSERT_TRUE(read->IsDone());
    EXPECT_FALSE(reply.NoReply);
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, database);

    // In order: a file outside the assets, a path climbing out with "..", a symbolic link inside
    // that points outside, a file that does not exist, a URL naming another host, and an escape
    // without hex digits. The host case names the existing database, with its space written as
    // %20, so only the host can be the reason for refusal.
    const std::string refused[] = {
        WebRequest::FileUrl(root / "secret.txt"),
        "file://" + assets.string() + "/../secret.txt",
        WebRequest::FileUrl(assets / "link.txt"),
        WebRequest::FileUrl(assets / "missing.db"),
        "file://elsewhere" + (assets / "Stavrin%2019.db").string(),
        "file://" + assets.string() + "/bad%zzescape",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        bool called = false;
        WebResponse answer;
        auto operation = host().Web().Send(WebRequest::Get(url), [&](const WebResponse& response) {
            called = true;
            answer = response;
        });
        EXPECT_FALSE(called);
        runner->Step();
        EXPECT_TRUE(called);
        // A refused file looks like a failed connection to the caller: one callback on the next
        // step, no body and a reason in Error.
        EXPECT_TRUE(answer.NoReply);
        EXPECT_TRUE(answer.Body.empty());
        EXPECT_FALSE(answer.Error.empty());
    }
}

}  // namespace
}  // namespace Velmor::Engine::Testing
