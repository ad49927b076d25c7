/*
 * Serves canned JSON replies over a real HTTP port, so client code can be tested with its own
 * networking and request signing. The constructor registers the routes; after Start, a request
 * that matches one goes through Answer, which checks the signature, records the request, waits if
 * the mode asks for it, and then refuses, fails or builds the route's reply. Handlers run on the
 * server's threads while the test calls the public methods, so the mode, the release flag and the
 * recorded requests share one mutex.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/LoopbackHttpServer.h"

namespace Velmor::Testing {

// A stand-in for the remote back end on a loopback port: a route for every REST endpoint, answering
// with small records in the back end's reply envelope ({"result": ...}), and checking each request's
// X-SIGNATURE (HMAC-SHA1 of the body followed by the X-TOKEN value) with its own key, as the real back
// end does. It can also refuse the app's version, fail with an empty body, or hold its replies.
class LoopbackBackEnd {
public:
    enum class Mode {
        Answer,
        // 406 with the version message.
        RefuseVersion,
        // 500 with an empty body.
        FailEmpty,
        // Every reply waits until Release() (or a long while).
        Hold,
    };

    struct Received {
        std::string Method;
        // Path and query as sent.
        std::string Target;
        std::string Body;
        std::string Token;
        bool SignatureValid = false;
    };

    static constexpr const char* VersionMessage = "This version is no longer supported; please update";

    explicit LoopbackBackEnd(std::string signingKey) : key(std::move(signingKey)) { AddRoutes(); }
    // Stopping here is needed because members are destroyed in reverse order: the mutex and the
    // condition variable go before the server, whose handlers use them.
    ~LoopbackBackEnd() { Stop(); }

    void Start() { server.Start(); }
    // The port closes: every later request to Url() is refused.
    void RefuseConnections() { Stop(); }
    void Stop() {
        // Handlers blocked in Hold are let go first, so the stop does not have to sit out their 20
        // seconds.
        Release();
        server.Stop();
    }

    // The API URL to wake the client with.
    std::string Url() const { return server.Url(""); }

    // Applies to requests answered from now on; one already held keeps the mode it read.
    void SetMode(Mode value) {
        std::lock_guard lock(mutex);
        mode = value;
    }

    // The flag is never set back, so after one release later requests in Hold mode pass without
    // waiting. It is set under the lock, so a handler between its check and its sleep cannot miss
    // the wake-up.
    void Release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        wake.notify_all();
    }

    std::vector<Received> Requests() const {
        std::lock_guard lock(mutex);
        return received;
    }

    // The signature the back end expects.
    static std::string Signature(const std::string& key, const std::string& message) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
        static constexpr char digits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned int i = 0; i < length; ++i) {
            // The high half of the byte comes first: 0xaf becomes "af". SHA-1 gives 20 bytes, so
            // the result has 40 lowercase digits.
            hex += digits[digest[i] >> 4];
            hex += digits[digest[i] & 0x0f];
        }
        return hex;
    }

private:
    using Reply = std::function<std::string(const httplib::Request&)>;

    // The record is pasted in as it stands, so it must already be valid JSON.
    static std::string Result(const std::string& record) { return R"({"result":)" + record + "}"; }
    static std::string Match(const httplib::Request& request, std::size_t index) {
        // Index 0 is the whole path and the groups count from 1. An index past the last group
        // gives "0", which keeps the id a valid number.
        return index < request.matches.size() ? request.matches[index].str() : "0";
    }
    static std::string Clan(const std::string& id) {
        return R"({"id":)" + id +
               R"(,"name":"Iron","badge":2,"kind":"open","required_trophies":0,"score":300,"created_at":"2024-05-01T10:00:00"})";
    }
    static std::string User(const std::string& id) { return R"({"id":)" + id + R"(,"name":"Ann"})"; }
    static std::string Leaderboards(const std::string& entry) {
        return Result(R"({"historic":[)" + entry + R"(],"this_week":[],"last_week":[]})");
    }

    void AddRoutes() {
        // The brackets make a capture group, so in /users/me/legs/12/equip group 1 is legs and
        // group 2 is 12; `part` therefore reads group 2 and answers with id 12.
        const std::string parts = "(arms|legs|cannons|shields|pilots|armors)";
        const auto me = [](const httplib::Request&) {
            return Result(R"({"id":41,"name":"Ann","score":1200,"token":"loopback-token"})");
        };
        const auto part = [](const httplib::Request& r) {
            return Result(R"({"id":)" + Match(r, 2) + R"(,"level":2})");
        };
        const auto chest = [](const httplib::Request& r) {
            return Result(R"({"id":)" + Match(r, 1) + R"(,"kind":"Silver","cost_currency":"gems"})");
        };
        // Group 1 is the clan and group 2 the invite. The state is the same for cancel, accept and
        // reject.
        const auto invite = [](const httplib::Request& r) {
            return Result(R"({"id":)" + Match(r, 2) + R"(,"state":"pending_clan_response"})");
        };
        const auto member = [](const httplib::Request& r) {
            return Result(R"({"id":)" + Match(r, 2) + R"(,"role":"member","kick_out_remaining_seconds":0})");
        };
        Route("GET", "/config", [](const httplib::Request&) { return Result(R"({"env":"loopback"})"); });
        Route("GET", "/variables", [](const httplib::Request&) {
            return Result(
                R"({"max_tap_distance_cm":0.05,"min_swipe_distance_cm":1.5,"max_tap_time":0.25,"max_swipe_time":0.8})");
        });
        Route("GET", R"(/battles/(\d+))", [](const httplib::Request& r) {
            return Result(R"({"id":)" + Match(r, 1) + R"(,"winner_id":41,"attacker_gold":30})");
        });
        Route("POST", "/users", me);
        Route("POST", "/users/me", me);
        Route("POST", "/users/me/request-match",
              [](const httplib::Request&) { return Result(R"({"ticket_id":"t-1","region":"eu"})"); });
        Route("POST", R"(/users/me/gold/(\d+))", [](const httplib::Request&) { return Result("{}"); });
        Route("GET", "/users/leaderboards", [](const httplib::Request&) { return Leaderboards(User("7")); });
        Route("POST", "/users/me/" + parts + R"(/(\d+)/equip)", part);
        Route("POST", "/users/me/" + parts + R"(/(\d+)/upgrade)", part);
        Route("POST", R"(/chests/(\d+)/(unlock|open))", chest);
        Route("POST", "/clans", [](const httplib::Request&) { return Result(Clan("9")); });
        Route("POST", R"(/clans/(\d+))", [](const httplib::Request& r) { return Result(Clan(Match(r, 1))); });
        // The library matches a pattern against the whole path without its query, so /clans with
        // search parameters lands here and /clans/9 does not.
        Route("GET", "/clans",
              [](const httplib::Request&) { return Result("[" + Clan("9") + "," + Clan("10") + "]"); });
        Route("GET", "/users", [](const httplib::Request&) { return Result("[" + User("7") + "]"); });
        Route("GET", "/clans/leaderboards", [](const httplib::Request&) { return Leaderboards(Clan("9")); });
        Route("POST", R"(/clans/(\d+)/clan_member_invites)",
              [](const httplib::Request&) { return Result(R"({"id":3,"state":"pending_clan_response"})"); });
        Route("POST", R"(/clans/(\d+)/clan_member_invites/(\d+)/(cancel|accept|reject))", invite);
        Route("POST", R"(/clans/(\d+)/clan_members)", [](const httplib::Request&) {
            return Result(R"({"id":5,"role":"member","kick_out_remaining_seconds":0})");
        });
        Route("DELETE", R"(/clans/(\d+)/clan_members)", [](const httplib::Request&) {
            return Result(R"({"id":5,"role":"elder","kick_out_remaining_seconds":0})");
        });
        Route("POST", R"(/clans/(\d+)/clan_members/(\d+)/(promote|demote|kick_out|ban))", member);
    }

    void Route(const std::string& method, const std::string& pattern, Reply reply) {
        // The handler keeps `this`, so the object must outlive the running server.
        auto handler = [this, reply = std::move(reply)](const httplib::Request& request,
                                                        httplib::Response& response) {
            Answer(request, response, reply);
        };
        auto& routes = server.Routes();
        if (method == "GET") {
            routes.Get(pattern, handler);
        } else if (method == "POST") {
            routes.Post(pattern, handler);
        } else {
            routes.Delete(pattern, handler);
        }
    }

    void Answer(const httplib::Request& request, httplib::Response& response, const Reply& reply) {
        const std::string token = request.get_header_value("X-TOKEN");
        const bool valid = request.get_header_value("X-SIGNATURE") == Signature(key, request.body + token);
        Mode current;
        {
            std::unique_lock lock(mutex);
            // Recorded before any waiting, so a test can see a held request through Requests()
            // while its reply is still pending.
            received.push_back({request.method, request.target, request.body, token, valid});
            current = mode;
            if (current == Mode::Hold) {
                // Waiting gives up the mutex, so other requests and Release() can go on. The time
                // limit keeps a forgotten release from blocking a test for good; after the wait a
                // correctly signed request gets its normal reply.
                wake.wait_for(lock, std::chrono::seconds(20), [this] { return released; });
            }
        }
        // Tested ahead of the refusing and failing modes, so a wrong signature gets 403 even when
        // the version would be refused.
        if (!valid) {
            response.status = 403;
            response.set_content(R"({"result":{"code":"invalid_signature","message":"signature mismatch"}})",
                                 "application/json");
        } else if (current == Mode::RefuseVersion) {
            response.status = 406;
            // Unlike the other replies with a body, this one has `error` at the top level instead
            // of `result`.
            response.set_content(std::string(R"({"error":")") + VersionMessage + "\"}", "application/json");
        } else if (current == Mode::FailEmpty) {
            response.status = 500;
        } else {
            response.set_content(reply(request), "application/json");
        }
    }

    std::string key;
    LoopbackHttpServer server;
    mutable std::mutex mutex;
    std::condition_variable wake;
    Mode mode = Mode::Answer;
    bool released = false;
    std::vector<Received> received;
};

}  // namespace Velmor::Testing
