#include <gtest/gtest.h>

#include "engine/WebClient.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace Velmor::Engine::Testing {
namespace {

class WebClientTest : public EngineFixture {
protected:
    void SetUp() override {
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
        routes.Delete("/clans/7/clan_members",
                      [](const httplib::Request& request, httplib::Response& response) {
                          response.set_content("deleted " + request.body, "text/plain");
                      });
        server.Start();
    }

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
    WebResponse response = Run(WebRequest::Post(server.Url("/users"), {{"name", "a b&c"}}));
    EXPECT_EQ(response.Body, "a b&c|application/x-www-form-urlencoded");
}

TEST_F(WebClientTest, ErrorStatusKeepsTheBody) {
    WebResponse response = Run(WebRequest::Get(server.Url("/forbidden")));
    EXPECT_FALSE(response.NoReply);
    EXPECT_TRUE(response.ErrorStatus);
    EXPECT_EQ(response.Status, 403);
    EXPECT_EQ(response.Body, "{\"error\":\"no\"}");
}

TEST_F(WebClientTest, DeleteCarriesABody) {
    WebResponse response = Run(WebRequest::Delete(server.Url("/clans/7/clan_members"), {{"user_id", "42"}}));
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.Body, "deleted user_id=42");
}

TEST_F(WebClientTest, ClosedPortIsNoReply) {
    std::string url = server.Url("/users/me");
    server.Stop();
    WebResponse response = Run(WebRequest::Get(url));
    EXPECT_TRUE(response.NoReply);
    EXPECT_EQ(response.Status, 0);
    EXPECT_FALSE(response.Error.empty());
}

}  // namespace
}  // namespace Velmor::Engine::Testing
