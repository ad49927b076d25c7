#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/SaveGame.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "localbackend/DebugScreens.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/LocalRandom.h"
#include "localbackend/StubDataService.h"
#include "records/RecordServices.h"
#include "tests/backend/BackendFixture.h"

namespace Velmor::Testing {

// Wall-clock time the test sets; local time is UTC plus a fixed offset.
class FakeRecordClock : public IRecordClock {
public:
    DateTime UtcNow() const override { return DateTime(now, DateTime::Kind::Utc); }
    DateTime ToLocal(DateTime utc) const override {
        return DateTime(utc.Ticks + localOffsetSeconds * DateTime::TicksPerSecond, DateTime::Kind::Local);
    }
    void Advance(double seconds) { now += static_cast<std::int64_t>(seconds * DateTime::TicksPerSecond); }

    // 2024-03-01 12:00:00 UTC.
    std::int64_t now = DateTime::FromUnixMilliseconds(1'709'294'400'000).Ticks;
    std::int64_t localOffsetSeconds = 3600;
};

// Remote configuration: the values a test sets, else the built-in defaults.
class FakeRemoteConfig : public IRemoteConfig {
public:
    std::int64_t GetLongValue(std::string_view name) const override {
        const auto found = values.find(std::string(name));
        return found != values.end() ? static_cast<std::int64_t>(found->second) : defaults.GetLongValue(name);
    }
    double GetDoubleValue(std::string_view name) const override {
        const auto found = values.find(std::string(name));
        return found != values.end() ? found->second : defaults.GetDoubleValue(name);
    }
    std::map<std::string, double> values;

private:
    // Taken before this one is installed: the built-in defaults, which live as long as the program.
    const IRemoteConfig& defaults = RecordServices::RemoteConfig();
};

struct TaskOwner : Engine::Component {};

// The local back end with its transaction open to tests, which run its steps as its operations do.
class TestedService : public StubDataService {
public:
    using StubDataService::RunInTransaction;
    using StubDataService::StubDataService;
};

// A headless engine in a scratch folder whose assets hold the shipped database, a local back end with
// seeded randomness and a fake clock, and helpers to run its tasks and look into its database.
class LocalBackendFixture : public BackendFixture {
protected:
    static constexpr std::uint64_t Seed = 20'240'301;

    LocalBackendFixture() {
        std::filesystem::copy_file(VELMOR_SHIPPED_DATABASE, ShippedCopy());
        std::filesystem::create_directories(DataFolder());
        RecordServices::SetClock(clock);
        service = NewService();
    }
    ~LocalBackendFixture() override {
        StubDataService::DebugRequests = false;
        DebugScreens::Set(nullptr);
    }

    std::unique_ptr<TestedService> NewService(std::uint64_t seed = Seed) {
        StubDataService::Options options;
        options.Random = std::make_shared<LocalRandom>(seed);
        options.BattleWaitSeconds = 0;
        return std::make_unique<TestedService>(options);
    }

    std::filesystem::path ShippedCopy() const { return root / "Assets" / "Stavrin19.db"; }
    std::filesystem::path DatabasePath() const { return DataFolder() / "Stavrin19.db"; }

    TaskOwner& owner() {
        if (ownerComponent == nullptr) {
            ownerComponent = &host().CreateObject("owner").AddComponent<TaskOwner>();
        }
        return *ownerComponent;
    }

    // Runs a task of the service to its end; false when it did not end within the frames.
    bool Run(Engine::Task task, int maxFrames = 10) {
        const Engine::TaskHandle handle = owner().StartTask(std::move(task));
        return runner->StepUntil([&] { return handle.IsDone(); }, maxFrames) && !handle.Failed();
    }

    void WakeUp() { ASSERT_TRUE(Run(service->WakeUp(DatabasePath().string()))); }

    template <typename T>
    struct Replies {
        std::vector<Response<T>> received;
        ResponseCallback<T> Callback() {
            return [this](Response<T> reply) { received.push_back(std::move(reply)); };
        }
        const Response<T>& Only() const {
            EXPECT_EQ(received.size(), 1u);
            return received.front();
        }
    };

    // Runs steps of the service in one transaction on its connection, as an operation would; the
    // failure's code when it was not kept.
    std::optional<std::string> InTransaction(const std::function<void(SqlCommand&)>& work) {
        ReplyEnvelope failure;
        if (service->RunInTransaction("Test", work, failure)) {
            return std::nullopt;
        }
        return failure.HttpErrorCode;
    }

    // A guest made by the service, installed as the current player.
    std::shared_ptr<MyData> CreateGuest() {
        Replies<MyData> replies;
        EXPECT_TRUE(Run(service->CreateUser("Guest", replies.Callback())));
        return replies.received.empty() ? nullptr : replies.received.front().Result;
    }

    // A connection of the test's own to the service's database file.
    SQLite::Database Open() const {
        return SQLite::Database(DatabasePath().string(), SQLite::OPEN_READWRITE);
    }
    void Sql(const std::string& statements) const { Open().exec(statements); }
    std::int64_t Count(const std::string& query) const {
        SQLite::Database db = Open();
        return db.execAndGet(query).getInt64();
    }
    std::optional<std::int64_t> Value(const std::string& query) const {
        SQLite::Database db = Open();
        SQLite::Statement statement(db, query);
        if (!statement.executeStep() || statement.getColumn(0).isNull()) {
            return std::nullopt;
        }
        return statement.getColumn(0).getInt64();
    }

    std::optional<std::string> Text(const std::string& query) const {
        SQLite::Database db = Open();
        SQLite::Statement statement(db, query);
        if (!statement.executeStep() || statement.getColumn(0).isNull()) {
            return std::nullopt;
        }
        return statement.getColumn(0).getString();
    }
    // A time of the fake clock as the database stores it.
    std::string At(double secondsFromNow) const {
        return ExtendDateTime::DateTimeSQLite(
            DateTime(clock->now + static_cast<std::int64_t>(secondsFromNow * DateTime::TicksPerSecond)));
    }

    // A record the client would pass for the chest of that id.
    static std::shared_ptr<const ChestData> Chest(std::int32_t chestId) {
        auto chest = std::make_shared<ChestData>();
        chest->Id = chestId;
        return chest;
    }
    Response<ChestData> OpenChest(std::int32_t chestId) {
        Replies<ChestData> replies;
        EXPECT_TRUE(Run(service->OpenChest(Chest(chestId), replies.Callback())));
        return replies.received.empty() ? Response<ChestData>() : replies.Only();
    }
    // The reload of the current player's record, as the start-up runs it.
    void Reload() {
        Replies<ConfigData> replies;
        ASSERT_TRUE(Run(service->GetConfig(replies.Callback())));
        ASSERT_TRUE(replies.Only().Success());
    }

    bool Logged(const std::string& text) const {
        for (const LogLine& line : log) {
            if (line.text == text) {
                return true;
            }
        }
        return false;
    }
    std::size_t TimesLogged(const std::string& text) const {
        std::size_t times = 0;
        for (const LogLine& line : log) {
            times += line.text == text ? 1 : 0;
        }
        return times;
    }

    std::shared_ptr<FakeRecordClock> clock = std::make_shared<FakeRecordClock>();
    std::unique_ptr<TestedService> service;
    TaskOwner* ownerComponent = nullptr;
};

}  // namespace Velmor::Testing
