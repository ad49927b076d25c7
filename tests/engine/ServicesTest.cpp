/*
 * Exercises the engine's host services as game code would use them: timers, cross-thread posting,
 * scene loading, stored preferences, the device id, text resources, bounded file reads, log
 * handlers and frame time. Tests that depend on frames queue work through host(), advance with
 * runner->Step() and then inspect a counter or log, the fixture's list of strings. Destroy() only
 * marks an object; it goes at the end of the next frame, so the order of Destroy, Post and Step
 * decides the outcome. Persistence is checked by opening a second object on the same path under
 * root, as a restarted process would.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/DelayedCalls.h"
#include "engine/DeviceIdentifier.h"
#include "engine/FileRead.h"
#include "engine/Logger.h"
#include "engine/MainThreadQueue.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "tests/engine/EngineFixture.h"

namespace Velmor::Engine::Testing {
namespace {

using ::testing::ElementsAre;

using ServicesTest = EngineFixture;

// Adds nothing to Component; the tests need only what the base brings, such as Invoke,
// CancelInvoke and LifeToken.
struct Owner : Component {};

TEST_F(ServicesTest, DelayedCallsRunInDueOrderAndSkipCancelledOrGoneOwners) {
    auto& owner = host().CreateObject("o").AddComponent<Owner>();
    auto& doomed = host().CreateObject("d").AddComponent<Owner>();
    owner.Invoke(0.25, [&] { log.push_back("late"); });
    uint64_t cancelled = owner.Invoke(0.05, [&] { log.push_back("cancelled"); });
    owner.Invoke(0.15, [&] { log.push_back("early"); });
    doomed.Invoke(0.15, [&] { log.push_back("gone"); });
    owner.CancelInvoke(cancelled);
    host().Destroy(doomed.Object());
    runner->Step(3);
    EXPECT_THAT(log, ElementsAre("early", "late"));
}

TEST_F(ServicesTest, MainThreadQueueTakesWorkFromSeveralThreads) {
    constexpr int threads = 4;
    constexpr int perThread = 250;
    // A plain int is enough: the workers only post the increments, and the queue runs them on the
    // thread that steps the runner.
    int ran = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                host().MainThread().Post([&ran] { ++ran; });
            }
        });
    }
    // Joining first means all 4 * 250 = 1000 posts are in the queue before the step, so a single
    // frame must drain them.
    for (auto& worker : workers) {
        worker.join();
    }
    auto& owner = host().CreateObject("o").AddComponent<Owner>();
    // Adds 1000 so that this one call shows up apart from the workers' increments: the total is
    // 2000 if it ran and 1000 if it was dropped.
    host().MainThread().Post(owner.LifeToken(), [&ran] { ran += 1000; });
    host().Destroy(owner.Object());
    runner->Step();  // destruction happens at the end of this frame, after the queue ran
    EXPECT_EQ(ran, threads * perThread + 1000);
    EXPECT_EQ(host().MainThread().Pending(), 0u);
}

TEST_F(ServicesTest, QueuedWorkForAGoneOwnerIsDropped) {
    auto& owner = host().CreateObject("o").AddComponent<Owner>();
    bool ran = false;
    // Taken while the owner still exists; after the next step the owner reference dangles and only
    // the token may be used.
    auto token = owner.LifeToken();
    host().Destroy(owner.Object());
    runner->Step();
    host().MainThread().Post(token, [&ran] { ran = true; });
    runner->Step();
    EXPECT_FALSE(ran);
}

TEST_F(ServicesTest, ScenesLoadAdditivelyOverFramesAndUnloadAsAWhole) {
    struct Marker : Component {
        // Points at the fixture's log, which has to outlive the component because OnTeardown still
        // writes to it.
        std::vector<std::string>* log;
        explicit Marker(std::vector<std::string>* log) : log(log) {}
        void OnCreated() override { log->push_back(Object().Name() + " created"); }
        void OnTeardown() override { log->push_back(Object().Name() + " teardown"); }
    };
    // The builder logs "built" after adding the component, yet "built" is expected first:
    // OnCreated waits until the builder has returned, so a component sees its scene fully
    // assembled.
    host().Scenes().Register("Lobby", [this](Scene& scene) {
        SceneObject& root = scene.CreateObject("LobbyRoot");
        root.AddComponent<Marker>(&log);
        log.push_back("built");
    });
    host().Scenes().Register(
        "Battle", [this](Scene& scene) { scene.CreateObject("BattleRoot").AddComponent<Marker>(&log); });
    int loadedEvents = 0;
    host().Scenes().AddLoadedHandler([&](Scene&) { ++loadedEvents; });

    // Both loads are requested in the same frame but finish one per frame, in request order. That
    // is why the first step completes only the lobby and the second completes the battle.
    auto lobby = host().Scenes().LoadAdditive("Lobby");
    auto battle = host().Scenes().LoadAdditive("Battle");
    EXPECT_FALSE(lobby->IsDone());
    runner->Step();
    EXPECT_TRUE(lobby->IsDone());
    EXPECT_FALSE(battle->IsDone());
    EXPECT_THAT(log, ElementsAre("built", "LobbyRoot created"));
    runner->Step();
    ASSERT_TRUE(battle->IsDone());
    EXPECT_EQ(loadedEvents, 2);
    EXPECT_NE(host().Find("LobbyRoot"), nullptr);
    EXPECT_NE(host().Find("BattleRoot"), nullptr);

    auto unload = host().Scenes().Unload(*lobby->GetScene());
    runner->Step();
    EXPECT_TRUE(unload->IsDone());
    // The finished load operation must not keep handing out the scene it loaded; after the unload
    // it answers null.
    EXPECT_EQ(lobby->GetScene(), nullptr);
    EXPECT_EQ(host().Find("LobbyRoot"), nullptr);
    EXPECT_NE(host().Find("BattleRoot"), nullptr);
    EXPECT_EQ(log.back(), "LobbyRoot teardown");

    // An unregistered name fails inside the call itself, so the operation is already done without
    // a step.
    auto unknown = host().Scenes().LoadAdditive("Nowhere");
    EXPECT_TRUE(unknown->IsDone());
    EXPECT_TRUE(unknown->Failed());
}

TEST_F(ServicesTest, PrefsSurviveARestartAndABrokenFileIsSetAside) {
    host().Prefs().SetInt("PlayerDebug", 1);
    host().Prefs().SetString("", "install-id");
    host().Prefs().SetFloat("volume", 0.5f);
    ASSERT_TRUE(host().Prefs().Save());
    PlayerPrefs reread(root / "Data" / "prefs.json");
    EXPECT_EQ(reread.GetInt("PlayerDebug"), 1);
    EXPECT_EQ(reread.GetString(""), "install-id");
    EXPECT_FLOAT_EQ(reread.GetFloat("volume"), 0.5f);
    // The key exists but holds a float, so an integer read returns the caller's default instead of
    // converting 0.5.
    EXPECT_EQ(reread.GetInt("volume", 7), 7);
    EXPECT_FALSE(std::filesystem::exists(root / "Data" / "prefs.json.tmp"));

    // The temporary stream closes at the end of the statement, so the broken text is on disk
    // before the next line reads it.
    std::ofstream(root / "Data" / "prefs.json") << "{ not json";
    PlayerPrefs broken(root / "Data" / "prefs.json");
    EXPECT_FALSE(broken.HasKey("PlayerDebug"));
    EXPECT_TRUE(std::filesystem::exists(root / "Data" / "prefs.json.bad"));
}

using PrefsDeathTest = EngineFixture;

TEST_F(PrefsDeathTest, AChangeIsOnDiskTheMomentItIsMade) {
    // The save file is named after the installation id in the prefs: a process killed right
    // after the id was made must find it on the next start.
    host().Prefs().SetInt("PlayerDebug", 1);
    // The statement runs in a child process, whose changes in memory are lost to the parent; only
    // the file can carry them over. std::_Exit skips destructors and exit handlers, so no save at
    // shutdown can hide a setter that failed to write.
    EXPECT_EXIT(
        {
            host().Prefs().SetString("", "6f1c2a3b-0000-4000-8000-00000000abcd");
            host().Prefs().DeleteKey("PlayerDebug");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    PlayerPrefs next(root / "Data" / "prefs.json");
    EXPECT_EQ(next.GetString(""), "6f1c2a3b-0000-4000-8000-00000000abcd");
    EXPECT_FALSE(next.HasKey("PlayerDebug"));
    EXPECT_FALSE(std::filesystem::exists(root / "Data" / "prefs.json.tmp"));
}

TEST_F(ServicesTest, PrefsTextThatIsNotUtf8NeverStopsTheShutdown) {
    {
        // The block destroys this second host before the file is read again, so its shutdown runs
        // with the invalid text still in the preferences.
        HeadlessRunner other(HostOptions{root / "Assets", root / "Other", nullptr});
        other.GetHost().Prefs().SetString("name", "Ana\xff");
        other.GetHost().Prefs().SetInt("volume", 3);
        EXPECT_TRUE(other.GetHost().Prefs().Save());
    }
    PlayerPrefs reread(root / "Other" / "prefs.json");
    EXPECT_EQ(reread.GetInt("volume"), 3);
    // The lone byte 0xFF is not valid UTF-8 and comes back as EF BF BD, the encoding of U+FFFD.
    // The rest of the string and the other key are kept.
    EXPECT_EQ(reread.GetString("name"), "Ana\xEF\xBF\xBD");
}

TEST_F(ServicesTest, DeviceIdentifierIsStableAndOutlivesThePrefs) {
    const std::string id = host().DeviceUniqueIdentifier();
    EXPECT_THAT(id, ::testing::MatchesRegex("[0-9a-f]{32}"));
    host().Prefs().DeleteAll();
    EXPECT_EQ(host().DeviceUniqueIdentifier(), id);
    // A new object on the same file gives the same id, so the value comes from disk and not from
    // the host's memory; a different path draws a different one.
    EXPECT_EQ(DeviceIdentifier(root / "Data" / "device-id").Value(), id);
    EXPECT_NE(DeviceIdentifier(root / "another-device").Value(), id);

    // Content that is not 32 lowercase hex digits is replaced by a new id. The second read proves
    // that the new id was also written back, or each start would draw another.
    std::ofstream(root / "Data" / "device-id") << "not an identifier";
    const std::string redrawn = DeviceIdentifier(root / "Data" / "device-id").Value();
    EXPECT_THAT(redrawn, ::testing::MatchesRegex("[0-9a-f]{32}"));
    EXPECT_EQ(DeviceIdentifier(root / "Data" / "device-id").Value(), redrawn);
}

TEST_F(ServicesTest, TextResourcesByNameStayInsideTheRoot) {
    std::ofstream(root / "Assets" / "Resources" / "config.ini") << "[server]\n";
    // Sits one level above Resources, exactly where "../secret" would lead once the extension is
    // filled in, so a null result means the name was refused and not merely that no file was
    // found.
    std::ofstream(root / "Assets" / "secret.txt") << "no";
    EXPECT_EQ(host().GetResources().LoadText("config"), "[server]\n");
    EXPECT_EQ(host().GetResources().LoadText("missing"), std::nullopt);
    EXPECT_EQ(host().GetResources().LoadText("../secret"), std::nullopt);
}

TEST_F(ServicesTest, WholeFilesAreReadUpToTheirLimitAndRefusedPastIt) {
    // The explicit length keeps the zero byte, which would otherwise end the string after "a". The
    // file is then 4 bytes long: a limit of 4 accepts it and a limit of 3 refuses it whole rather
    // than cutting it short.
    std::ofstream(root / "four.bin", std::ios::binary) << std::string("a\0b\n", 4);
    std::string error;
    EXPECT_EQ(ReadFileBytes(root / "four.bin", 4, error), (std::vector<std::uint8_t>{'a', 0, 'b', '\n'}));

    struct Case {
        const char* Name;
        std::filesystem::path File;
        std::uintmax_t Limit;
    };
    for (const Case& c : {Case{"past the limit", root / "four.bin", 3},
                          Case{"missing", root / "none.bin", 64}, Case{"a folder", root / "Assets", 64}}) {
        SCOPED_TRACE(c.Name);
        error.clear();
        EXPECT_EQ(ReadFileBytes(c.File, c.Limit, error), std::nullopt);
        // A refusal must name the file, so that a log line built from the error is useful without
        // further context.
        EXPECT_NE(error.find(c.File.filename().string()), std::string::npos) << error;
    }
}

TEST_F(ServicesTest, LogMessageEventReachesHandlersUntilRemoved) {
    std::vector<std::pair<std::string, LogType>> seen;
    int id = Logger::AddHandler([&](std::string_view message, std::string_view, LogType type) {
        seen.emplace_back(std::string(message), type);
    });
    Logger::Warning("first");
    Logger::Error("from engine");
    Logger::RemoveHandler(id);
    Logger::Log("unheard");
    // Handlers are shared by the whole process, so the reset comes before the ASSERT, which would
    // leave the test early on failure.
    Logger::ResetForTests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("first"), LogType::Warning));
    EXPECT_EQ(seen[1], std::make_pair(std::string("from engine"), LogType::Error));
}

// The first frame lasts 0.1 s and doubles to 0.2. The second lasts 5 s and is cut to
// MaximumDeltaTime before scaling, which is why the unscaled value is compared.
TEST(TimeTest, ClampsLongFramesAndScalesDelta) {
    ManualClock clock;
    Time time(clock);
    time.SetTimeScale(2.0);
    clock.Advance(0.1);
    time.BeginFrame();
    EXPECT_DOUBLE_EQ(time.DeltaTime(), 0.2);
    clock.Advance(5.0);
    time.BeginFrame();
    EXPECT_DOUBLE_EQ(time.UnscaledDeltaTime(), time.MaximumDeltaTime);
    EXPECT_EQ(time.FrameCount(), 2);
}

}  // namespace
}  // namespace Velmor::Engine::Testing
