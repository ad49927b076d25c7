/*
 * Drives the replay manager through a headless engine and checks what it leaves on disk and what
 * it asks of the cloud storage. Most tests place files in the scratch folder, start the manager
 * and step simulated frames until the fake storage has been asked; the test then finishes that
 * upload itself. The save tests use the job runner instead, and shut it down before they read the
 * results. The last two need no engine and work on folders of their own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/HeadlessRunner.h"
#include "engine/SceneObject.h"
#include "match/replay/ReplayFile.h"
#include "match/replay/ReplayFolder.h"
#include "match/replay/ReplayManager.h"
#include "runtime/JobRunner.h"
#include "tests/support/FakeCloudStorage.h"
#include "tests/support/LogRecorder.h"

using namespace Velmor;
using Gameplay::ReplayFolder;
using Gameplay::ReplayManager;
namespace fs = std::filesystem;

namespace {

// Below the engine's longest frame, so that every frame counts in full.
constexpr double FrameSeconds = 0.25;

// A headless app with the replay manager in its scene, a scratch writable folder, a fake cloud
// storage and a battle the test starts and ends.
class ReplayManagerTest : public ::testing::Test {
protected:
    ReplayManagerTest() {
        root = fs::temp_directory_path() /
               ("velmor-replays-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        // Process ids are reused, so a folder left by a run that crashed could have this very
        // name; its files would spoil the counts.
        fs::remove_all(root);
        fs::create_directories(root / "Assets");
        runner = std::make_unique<Engine::HeadlessRunner>(
            Engine::HostOptions{root / "Assets", root / "Data", nullptr}, FrameSeconds);
    }
    ~ReplayManagerTest() override {
        // The runner goes first because its scene holds the manager, which points at `storage` and
        // at a callback reading `battle`. Left to member order, `storage` would be destroyed
        // before the runner.
        runner.reset();
        ReplayManager::ResetForTests();
        JobRunner::ResetForTests();
        fs::remove_all(root);
    }

    fs::path Replays() const { return ReplayManager::ReplaysFolder(root / "Data"); }

    // Replay files of days 1 to `count` of one month, made in a shuffled order.
    void MakeFiles(int count) {
        fs::create_directories(Replays());
        for (int i = 0; i < count; ++i) {
            // Multiplying by 7 visits every day once only while `count` is not a multiple of 7; a
            // count of 7 would write day 1 seven times. With 25 the days come as 1, 8, 15, 22, 4
            // and so on, so creation order says nothing about age.
            std::ofstream(Replays() / Name((i * 7) % count + 1)) << "replay";
        }
    }
    static std::string Name(int day) {
        char name[40];
        // Day and time have fixed widths, so the order of the names as text is also their order in
        // time.
        std::snprintf(name, sizeof name, "2024-05-%02d_10-00-00.proto", day);
        return name;
    }
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        for (const fs::path& file : ReplayFolder(Replays()).List()) {
            names.push_back(file.filename().string());
        }
        return names;
    }

    void Start() {
        // The scene object owns the component; `manager` is a plain pointer that is valid only
        // while the runner lives.
        manager = &runner->GetHost().CreateObject("Replays").AddComponent<ReplayManager>();
        manager->Storage = &storage;
        // Reads the flag anew at each call, so a test can start or end the battle after the
        // manager is running.
        manager->BattleRunning = [this] { return battle; };
    }
    // Simulated time, not real time: 35 seconds are 140 frames of 0.25.
    void Wait(double seconds) { runner->Step(static_cast<int>(seconds / FrameSeconds)); }
    // Frames until the storage has been asked `count` times in all; false after a minute.
    bool WaitForRequests(std::size_t count) {
        // `Requests` keeps finished and failed uploads too, so `count` is a running total: waiting
        // for the second request means passing 2, not 1.
        return runner->StepUntil([&] { return storage.Requests.size() >= count; },
                                 static_cast<int>(60.0 / FrameSeconds));
    }

    fs::path root;
    std::unique_ptr<Engine::HeadlessRunner> runner;
    Testing::FakeCloudStorage storage;
    ReplayManager* manager = nullptr;
    bool battle = false;
};

TEST_F(ReplayManagerTest, KeepsTheNewestTwentyAndUploadsTheNewestUnderTheDevicesFolder) {
    Testing::LogRecorder log;
    MakeFiles(25);
    Start();
    ASSERT_TRUE(WaitForRequests(1));

    const std::vector<std::string> left = Left();
    ASSERT_EQ(left.size(), ReplayFolder::MaxKept);
    EXPECT_EQ(left.front(), Name(25));
    // Twenty of the days 1 to 25 remain, 25 down to 6.
    EXPECT_EQ(left.back(), Name(6)) << "days 1 to 5 are the oldest";
    ASSERT_EQ(storage.Requests.size(), 1u);
    EXPECT_EQ(storage.Requests[0].File.filename(), Name(25));
    EXPECT_EQ(storage.Requests[0].Folder, "replays3/" + runner->GetHost().DeviceUniqueIdentifier());
    EXPECT_TRUE(manager->Uploading());
    // The count in the message is that of the files found before the old ones were deleted, hence
    // 25 and not 20.
    EXPECT_EQ(log.Containing("files to upload 25 to firebase").size(), 1u);
}

TEST_F(ReplayManagerTest, AnUploadDeletesItsFileAndAFailedOneKeepsItForALaterPass) {
    MakeFiles(3);
    Start();
    ASSERT_TRUE(WaitForRequests(1));
    // The argument says whether the upload failed: true here is a failure, and false further down
    // is the success that deletes the file.
    storage.Finish(true);
    EXPECT_FALSE(manager->Uploading());
    EXPECT_EQ(Left().size(), 3u) << "a failed upload keeps the file";

    ASSERT_TRUE(WaitForRequests(2));
    EXPECT_EQ(storage.Requests[1].File.filename(), Name(3)) << "tried again";
    storage.Finish(false);
    EXPECT_EQ(Left(), (std::vector<std::string>{Name(2), Name(1)}));

    // An upload that cannot start fails at once; the file waits for the next pass.
    storage.CanStart = false;
    // The fake records a request even when it cannot start, so the refused attempt counts as the
    // third.
    ASSERT_TRUE(WaitForRequests(3));
    EXPECT_FALSE(manager->Uploading());
    EXPECT_EQ(Left().size(), 2u);
    storage.CanStart = true;
    ASSERT_TRUE(WaitForRequests(4));
    EXPECT_EQ(storage.Requests[3].File.filename(), Name(2));
}

TEST_F(ReplayManagerTest, NothingRunsDuringABattleNorWhileAnUploadIsUnderWay) {
    MakeFiles(25);
    battle = true;
    Start();
    Wait(35);
    EXPECT_TRUE(storage.Requests.empty());
    EXPECT_EQ(Left().size(), 25u) << "nothing deleted during a battle";

    battle = false;
    ASSERT_TRUE(WaitForRequests(1));
    EXPECT_EQ(Left().size(), ReplayFolder::MaxKept);
    // The test never finishes the first upload, so it stays pending through these 140 frames and
    // must hold back a second.
    Wait(35);
    EXPECT_EQ(storage.Requests.size(), 1u) << "one upload at a time";
}

TEST_F(ReplayManagerTest, ASaveCutShortIsRemovedOnceADayOldAndNeverUploaded) {
    fs::create_directories(Replays());
    const fs::path stale = Replays() / "2024-05-01_10-00-00.proto.part";
    const fs::path fresh = Replays() / "2024-05-02_10-00-00.proto.part";
    std::ofstream(stale) << "cut";
    std::ofstream(fresh) << "being written";
    // Age is judged by the time of the last write, not by the date in the name: both names are of
    // 2024, yet only the file set back 25 hours goes. The stream above is a temporary, already
    // closed, so no later write resets the time.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(25));
    Start();
    Wait(12);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(storage.Requests.empty());
}

TEST_F(ReplayManagerTest, SavesOnTheJobRunnerAFileThatReadsBack) {
    JobRunner::Start();
    Gameplay::Replay replay;
    replay.MyId = 1;
    replay.List.resize(3);
    replay.List[2].CurrentTick = 7;
    ReplayManager::SaveReplay(replay, Replays());
    ReplayManager::SaveReplay(replay, Replays());
    // The saves are queued jobs, and the checks below rely on the shutdown having completed both.
    JobRunner::Shutdown();

    const std::vector<fs::path> files = ReplayFolder(Replays()).List();
    ASSERT_EQ(files.size(), 2u) << "two saves of one second keep both";
    for (const fs::path& file : files) {
        const Gameplay::Replay read = ReplayManager::LoadReplay(file);
        EXPECT_EQ(read.MyId, 1);
        ASSERT_EQ(read.List.size(), 3u);
        EXPECT_EQ(read.List[2].CurrentTick, 7);
    }
    for (const auto& entry : fs::directory_iterator(Replays())) {
        // No ".part" file may remain once a save has finished.
        EXPECT_EQ(entry.path().extension(), ".proto") << entry.path();
    }
}

TEST_F(ReplayManagerTest, AFailedSaveIsLoggedByTheJobRunnerAndLeavesNoFile) {
    Testing::LogRecorder log;
    std::vector<std::string> engineLog;
    const int handler = Engine::Logger::AddHandler([&](std::string_view message, std::string_view,
                                                       Engine::LogType) { engineLog.emplace_back(message); });
    fs::create_directories(Replays().parent_path());
    // A regular file at this path makes it impossible to create the folder or to write anything
    // inside it, which forces the job to fail.
    std::ofstream(Replays()) << "a file where the folder should be";
    JobRunner::Start();
    ReplayManager::SaveReplay(Gameplay::Replay{}, Replays());
    // The handler fills `engineLog` while jobs run, so the job runner must stop before the vector
    // is read and before the handler that refers to it is removed.
    JobRunner::Shutdown();
    Engine::Logger::RemoveHandler(handler);
    EXPECT_TRUE(std::any_of(engineLog.begin(), engineLog.end(),
                            [](const std::string& line) { return line.starts_with("error running job"); }));
    EXPECT_TRUE(fs::is_regular_file(Replays()));
    EXPECT_TRUE(log.Containing("saved replay").empty());
}

TEST(ReplayFolder, NamesFilesAfterTheLocalTimeAndSortsThemNewestFirst) {
    const fs::path folder =
        fs::temp_directory_path() / ("velmor-replay-folder-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const ReplayFolder replays(folder);
    const auto noon = std::chrono::system_clock::now();
    const fs::path first = replays.Save("a", noon);
    const fs::path second = replays.Save("b", noon);
    // One second later is enough for a new stamp, while the two saves at the same instant share
    // one and differ by the "_2" suffix.
    const fs::path later = replays.Save("c", noon + std::chrono::seconds(1));
    std::ofstream(folder / "notes.proto") << "not a replay of ours";
    EXPECT_EQ(first.filename(), ReplayFolder::TimeStamp(noon) + ".proto");
    EXPECT_EQ(second.filename(), ReplayFolder::TimeStamp(noon) + "_2.proto");
    // A name that holds no time sorts last. A plain descending sort of names would put
    // "notes.proto" first, since letters come after digits.
    EXPECT_EQ(replays.List(), (std::vector<fs::path>{later, second, first, folder / "notes.proto"}));
    std::ifstream in(first);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a")
        << "the second save left the first alone";
    fs::remove_all(folder);
}

TEST(ReplayManager, LoadReplayNamesTheFileItCannotRead) {
    const fs::path folder = fs::temp_directory_path() / ("velmor-replay-load-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "a-folder.proto");
    std::ofstream(folder / "text.proto") << "not a replay";
    std::ofstream(folder / "huge.proto").close();
    // One byte over the limit, the smallest size that must be refused; resizing spares the test
    // from writing the content.
    fs::resize_file(folder / "huge.proto", Gameplay::ReplayFile::MaxFileBytes + 1);
    const struct {
        const char* Name;
        const char* Reason;
    } cases[] = {
        {"missing.proto", "No such file"},
        {"a-folder.proto", "directory"},
        {"text.proto", "not a replay message"},
        {"huge.proto", "more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ReplayManager::LoadReplay(folder / c.Name);
            // Records the failure without leaving the loop, so the remaining cases still run. An
            // exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "read";
        } catch (const Gameplay::ReplayFileError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find((folder / c.Name).string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.Reason), std::string::npos) << what;
        }
    }
    fs::remove_all(folder);
}

}  // namespace
