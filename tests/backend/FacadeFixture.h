#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/AppServices.h"
#include "backend/ChatConnector.h"
#include "backend/DataServer.h"
#include "engine/Component.h"
#include "engine/Host.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "platform/AnalyticsEvent.h"
#include "records/MechData.h"
#include "tests/backend/BackendFixture.h"
#include "tests/backend/ScriptedService.h"

namespace Velmor::Testing {

// Every event handed to analytics, with the frame it came in.
class RecordingAnalytics : public IAnalyticsService {
public:
    struct Sent {
        std::int64_t Frame;
        AnalyticsEvent Event;
    };
    void LogEvent(const AnalyticsEvent& event) override {
        Engine::Host* host = Engine::Host::Current();
        sent.push_back({host != nullptr ? host->GetTime().FrameCount() : -1, event});
    }
    std::vector<AnalyticsEvent> Events() const {
        std::vector<AnalyticsEvent> events;
        for (const Sent& one : sent) {
            events.push_back(one.Event);
        }
        return events;
    }
    std::vector<Sent> sent;
};

class SpyChat : public IChatConnector {
public:
    struct Connection {
        std::string Url;
        Headers SentHeaders;
    };
    void Connect(const std::string& url, const Headers& headers) override {
        connections.push_back({url, headers});
    }
    void Disconnect() override { ++disconnects; }
    std::vector<Connection> connections;
    int disconnects = 0;
};

// A screen or any other component that runs the facade's tasks.
class Caller : public Engine::Component {};

inline AnalyticsEvent Event(std::string name, std::vector<AnalyticsParameter> parameters = {}) {
    return {std::move(name), std::move(parameters)};
}

// The facade over two scripted back ends, the local and the remote one, with a player record, a
// task host of the caller's, and analytics and the chat recorded.
class FacadeFixture : public BackendFixture {
protected:
    FacadeFixture() {
        facadeObject = &host().CreateObject("DataServer");
        facade = &facadeObject->AddComponent<DataServer>();
        facade->UseEnvironments(localEnvironment, remoteEnvironment);
        facade->SetChatConnector(chat);
        callerObject = &host().CreateObject("Screen");
        caller = &callerObject->AddComponent<Caller>();
        AppServices::SetAnalytics(analytics);
        player->record = Account(7, 400, 2, 4, 2);
    }
    ~FacadeFixture() override {
        // The facade goes with the engine, before the environments it serves from.
        runner.reset();
        DataServer::ResetForTests();
    }

    static std::shared_ptr<MyData> Account(std::int32_t id, std::int32_t score, std::int32_t rank,
                                           std::int32_t battleCount, std::int32_t mechLevel) {
        auto account = StorableAccount();
        account->Id = id;
        account->Score = score;
        account->Rank = rank;
        account->BattleCount = battleCount;
        account->MechData->Level = mechLevel;
        return account;
    }

    // The local back end installs the player's new record before it answers, as the real one does.
    void InstallBeforeAnswer(ScriptedService& service, std::shared_ptr<MyData> next) {
        service.BeforeAnswer = [this, next] { player->SetMyData(next); };
    }

    std::int64_t Frame() { return host().GetTime().FrameCount(); }
    ScriptedService& Local() { return localEnvironment.Scripted(); }
    ScriptedService& Remote() { return remoteEnvironment.Scripted(); }

    ScriptedEnvironment localEnvironment{"/data/Stavrin19.db"};
    ScriptedEnvironment remoteEnvironment{"https://api.test"};
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<SpyChat> chat = std::make_shared<SpyChat>();
    Engine::SceneObject* facadeObject = nullptr;
    DataServer* facade = nullptr;
    Engine::SceneObject* callerObject = nullptr;
    Caller* caller = nullptr;
};

}  // namespace Velmor::Testing
