/*
 * Puts DataService over a transport that stores each request with its completion function, so a
 * test decides when and how a reply arrives. A test wakes the service, saves a token if needed,
 * starts a task on owner(), then answers and steps the runner.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/DataService.h"
#include "backend/IWebTransport.h"
#include "backend/SaveGame.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "tests/backend/BackendFixture.h"
#include "tests/backend/RestOperations.h"

namespace Velmor::Testing {

// Keeps every request and answers only when the test says so.
class RecordingTransport : public IWebTransport {
public:
    struct Sent {
        Engine::WebRequest Request;
        // Empty once answered; Answer() goes by this to find an open request.
        Done OnDone;
    };

    void Send(const Engine::WebRequest& request, Done done) override {
        sent.push_back({request, std::move(done)});
    }

    // Answers the oldest request still open; status 0 is no reply at all.
    void Answer(long status, std::string body = {}) {
        for (Sent& request : sent) {
            if (request.OnDone) {
                Engine::WebResponse reply;
                reply.NoReply = status == 0;
                reply.ErrorStatus = status >= 400;
                reply.Status = status;
                reply.Body = std::move(body);
                reply.Url = request.Request.Url;
                // Emptied before it is called, so code run by the reply cannot answer this request
                // again. That code may also send, which can move the elements of `sent`; hence the
                // return straight after.
                std::exchange(request.OnDone, nullptr)(std::move(reply));
                return;
            }
        }
        ADD_FAILURE() << "no request to answer";
    }

    std::vector<Sent> sent;
};

struct TaskOwner : Engine::Component {};

// The REST client over a recording transport, woken with a test host and the test signing key.
class RestFixture : public BackendFixture {
protected:
    static constexpr const char* TestKey = "TestSigningKey0123456789abcdefAB";
    static constexpr const char* TestHost = "https://api.example.test";

    RestFixture() { UseConfiguration(std::string("[server]\nsigningkey=") + TestKey + "\n"); }
    ~RestFixture() override { DataService::DebugRequests = false; }

    TaskOwner& owner() {
        // Made on first use, then shared by every task of the test.
        if (ownerComponent == nullptr) {
            ownerComponent = &host().CreateObject("owner").AddComponent<TaskOwner>();
        }
        return *ownerComponent;
    }

    void WakeUp(std::string url = TestHost) {
        owner().StartTask(service->WakeUp(std::move(url)));
        // Gives the wake-up task a frame to finish.
        runner->Step();
    }

    // A saved player record holding the token (none: no token).
    void SaveToken(std::optional<std::string> token) {
        // Replaces the whole account, so nothing from an earlier round remains.
        SaveManager::Current().MyData = StorableAccount();
        SaveManager::Current().MyData->Token = std::move(token);
    }

    static std::string Header(const Engine::WebRequest& request, const std::string& name) {
        for (const auto& [key, value] : request.Headers) {
            if (key == name) {
                return value;
            }
        }
        // Tells a missing header from an empty one.
        return "<none>";
    }

    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    std::unique_ptr<DataService> service = std::make_unique<DataService>(transport);
    TaskOwner* ownerComponent = nullptr;
};

}  // namespace Velmor::Testing
