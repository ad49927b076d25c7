/*
 * Gives back-end tests a headless engine over a scratch folder, fakes that record what the app
 * flow is handed, and helpers for configuration, log lines and raw files. The code under test
 * keeps its state in statics, so the fixture resets them before it starts the engine and again
 * after it has stopped it. Restart repeats part of that to play a second run of the app over the
 * same files.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/AppServices.h"
#include "backend/SaveManager.h"
#include "backend/ServerEnvironment.h"
#include "backend/StubServerEnvironment.h"
#include "engine/HeadlessRunner.h"
#include "engine/Logger.h"
#include "records/MyData.h"
#include "records/RecordServices.h"
#include "runtime/LocalConfig.h"

namespace Velmor::Testing {

// The app controller's current player record.
class FakePlayer : public ICurrentPlayer {
public:
    std::shared_ptr<Velmor::MyData> MyData() const override { return record; }
    // Counts each call, also one with the same record or null. A test that assigns record directly
    // leaves the count alone.
    void SetMyData(std::shared_ptr<Velmor::MyData> value) override {
        record = std::move(value);
        ++installs;
    }
    void SetGameId(std::int32_t battleId) override { gameId = battleId; }
    std::shared_ptr<Velmor::MyData> record;
    int installs = 0;
    std::int32_t gameId = -1;
};

class RecordingCrashReporting : public ICrashReporting {
public:
    // Copies the text, because a string view need not outlive the call.
    void LogException(std::string_view reason) override { reports.emplace_back(reason); }
    std::vector<std::string> reports;
};

// The cloud save: keeps what it was handed.
class RecordingGameServices : public IGameServices {
public:
    struct Hand {
        std::vector<std::uint8_t> data;
        std::string filename;
        float playTime;
    };
    bool Initialized() const override { return initialized; }
    // Stores the bytes in a vector of its own, since the span only borrows the caller's buffer.
    // The initialized flag is not looked at here, so a save made in spite of it still shows up in
    // saves.
    void Save(std::span<const std::uint8_t> data, const std::string& filename, float playTime) override {
        saves.push_back({{data.begin(), data.end()}, filename, playTime});
    }
    bool initialized = true;
    std::vector<Hand> saves;
};

struct LogLine {
    Engine::LogType type;
    std::string text;
};

// A headless engine in a scratch folder per test, with the back-end statics reset, fakes for the
// app flow installed and every log line recorded.
class BackendFixture : public ::testing::Test {
protected:
    BackendFixture() {
        root = std::filesystem::temp_directory_path() /
               ("velmor-backend-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Assets" / "Resources");
        // Must run before the services are installed below, as it resets AppServices and would
        // drop them again.
        ResetStatics();
        StartEngine();
        AppServices::SetCurrentPlayer(player);
        AppServices::SetCrashReporting(crashReports);
        AppServices::SetGameServices(gameServices);
        // Added last, so lines logged earlier in this constructor are not in log. The handler
        // captures this and must be removed before the fixture goes.
        handler = Engine::Logger::AddHandler(
            [this](std::string_view message, std::string_view, Engine::LogType type) {
                log.push_back({type, std::string(message)});
            });
    }
    // Undoes the setup in an order that matters: the handler is removed before log is destroyed,
    // and the engine stops before the statics are reset and its folder is deleted.
    ~BackendFixture() override {
        Engine::Logger::RemoveHandler(handler);
        runner.reset();
        ResetStatics();
        std::filesystem::remove_all(root);
    }

    static void ResetStatics() {
        SaveManager::ResetForTests();
        ServerEnvironment::ResetForTests();
        StubServerEnvironment::SetServiceFactory(nullptr);
        LocalConfig::ResetForTests();
        AppServices::Reset();
        RecordServices::Reset();
    }

    // A new run of the app over the same folders: the engine and every cached value start again.
    void Restart() {
        // The old engine goes before the new one is made over the same folders. The configuration,
        // the installed services and the stub's service factory are not reset here, so a test's
        // choices there carry over.
        runner.reset();
        SaveManager::ResetForTests();
        ServerEnvironment::ResetForTests();
        StartEngine();
    }

    // Drops the values cached from an earlier text, then installs a loader that owns a copy of the
    // new one. Any name other than config gets no text.
    void UseConfiguration(std::string text) {
        LocalConfig::ResetForTests();
        LocalConfig::SetTextLoader([text](std::string_view name) -> std::optional<std::string> {
            return name == "config" ? std::optional<std::string>(text) : std::nullopt;
        });
    }

    Engine::Host& host() { return runner->GetHost(); }
    std::filesystem::path DataFolder() const { return root / "Data"; }

    std::vector<std::string> Lines(Engine::LogType type) const {
        std::vector<std::string> lines;
        for (const LogLine& line : log) {
            if (line.type == type) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }

    // A file that cannot be opened reads as an empty vector, the same as an empty file.
    static std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path root;
    std::unique_ptr<Engine::HeadlessRunner> runner;
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    std::shared_ptr<RecordingCrashReporting> crashReports = std::make_shared<RecordingCrashReporting>();
    std::shared_ptr<RecordingGameServices> gameServices = std::make_shared<RecordingGameServices>();
    std::vector<LogLine> log;
    int handler = 0;

private:
    // Needs root to be set. With a step of a sixtieth of a second, 60 steps make one second of
    // engine time.
    void StartEngine() {
        runner = std::make_unique<Engine::HeadlessRunner>(
            Engine::HostOptions{root / "Assets", root / "Data", nullptr}, 1.0 / 60.0);
    }
};

// A player record that the tagged format can write: every list it stores exists.
inline std::shared_ptr<MyData> StorableAccount() {
    // Each emplace turns an absent list into an empty one, which is a difference the format cares
    // about.
    auto account = std::make_shared<MyData>();
    account->PilotsData.emplace();
    account->ArmorsData.emplace();
    account->LegsData.emplace();
    account->ShieldsData.emplace();
    account->ArmsData.emplace();
    account->CannonsData.emplace();
    account->SlotChestsData.emplace();
    return account;
}

}  // namespace Velmor::Testing
