/*
 * Tests the runtime services that keep static state: log bridge, scene singleton, local config,
 * job runner, localization and device checks, along with the object pool. The fixture collects
 * engine log messages through a handler, so tests can check warnings that are reported only there.
 * Its destructor resets the static services, since one test's jobs, sources or device facts would
 * otherwise reach the next. Scene changes such as destroying an object are checked after a step of
 * the runner.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "core/Log.h"
#include "engine/HeadlessRunner.h"
#include "engine/Logger.h"
#include "runtime/CoreLogBridge.h"
#include "runtime/JobRunner.h"
#include "runtime/LocalConfig.h"
#include "runtime/Localization.h"
#include "runtime/Pool.h"
#include "runtime/SceneSingleton.h"
#include "runtime/Util.h"

namespace Velmor {
namespace {

using ::testing::ElementsAre;

// The class sits in an unnamed namespace, which is why the expected messages spell its name with
// {anonymous}.
class Controller : public SceneSingleton<Controller> {};

class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() {
        logId =
            Engine::Logger::AddHandler([this](std::string_view message, std::string_view, Engine::LogType) {
                // Job failures are logged from the worker thread, so the handler and Lines share a
                // mutex, and Lines returns a copy.
                std::lock_guard lock(logMutex);
                lines.emplace_back(message);
            });
    }
    ~RuntimeTest() override {
        JobRunner::ResetForTests();
        Controller::ResetForTests();
        LocalConfig::ResetForTests();
        LocalizationManager::ResetForTests();
        Util::ResetForTests();
        // The handler captures this fixture, so it must be removed before the mutex and the
        // collected lines are destroyed.
        Engine::Logger::RemoveHandler(logId);
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(logMutex);
        return lines;
    }

    Engine::HeadlessRunner runner{
        Engine::HostOptions{{}, std::filesystem::temp_directory_path() / "velmor-runtime", {}}};
    std::mutex logMutex;
    std::vector<std::string> lines;
    int logId;
};

TEST_F(RuntimeTest, CoreLinesReachTheEngineLogAtTheirLevelOnceBridged) {
    std::vector<std::pair<std::string, Engine::LogType>> seen;
    // The fixture handler keeps just the text, so this one also records the level. It captures a
    // local list and is removed before the test ends.
    const int id =
        Engine::Logger::AddHandler([&](std::string_view message, std::string_view, Engine::LogType type) {
            seen.emplace_back(message, type);
        });
    Log::Warning("before");
    CoreLogBridge::Install();
    Log::Error("broken");
    Log::Warning("odd");
    Log::Info("news");
    // Lines logged before Install or after Uninstall must not show up. The three in between keep
    // their order, and Info arrives as the plain Log level.
    CoreLogBridge::Uninstall();
    Log::Warning("after");
    Engine::Logger::RemoveHandler(id);
    using Engine::LogType;
    EXPECT_THAT(seen, ElementsAre(std::make_pair(std::string("broken"), LogType::Error),
                                  std::make_pair(std::string("odd"), LogType::Warning),
                                  std::make_pair(std::string("news"), LogType::Log)));
}

TEST_F(RuntimeTest, SingletonNewerInstanceWinsWithItsMessage) {
    EXPECT_FALSE(Controller::HasInstance());
    EXPECT_THROW(
        {
            try {
                Controller::Instance();
            } catch (const std::logic_error& error) {
                // The inner catch checks the text and throws again, so that the outer expectation
                // can still check the type.
                EXPECT_STREQ(error.what(), "There is no Velmor::{anonymous}::Controller!");
                throw;
            }
        },
        std::logic_error);
    auto& first = runner.GetHost().CreateObject("a").AddComponent<Controller>();
    // The second instance logs a message and takes over. No exception is thrown for the duplicate.
    auto& second = runner.GetHost().CreateObject("b").AddComponent<Controller>();
    EXPECT_THAT(Lines(), ElementsAre("There are two instances of Velmor::{anonymous}::Controller!"));
    EXPECT_EQ(&Controller::Instance(), &second);
    // Removing the older instance must not clear the registration, which belongs to the newer one
    // by now. Removal of the second one does clear it.
    runner.GetHost().Destroy(first.Object());
    runner.Step();
    EXPECT_EQ(&Controller::Instance(), &second);
    runner.GetHost().Destroy(second.Object());
    runner.Step();
    EXPECT_FALSE(Controller::HasInstance());
}

TEST_F(RuntimeTest, SingletonLookupFindsAnUnregisteredActiveComponent) {
    auto& only = runner.GetHost().CreateObject("a").AddComponent<Controller>();
    // This drops the registration while the component stays in the scene, so the lookup has to
    // find it by searching.
    Controller::ResetForTests();
    EXPECT_TRUE(Controller::HasInstance());
    EXPECT_EQ(&Controller::Instance(), &only);
}

TEST(IniTextTest, RulesTable) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const char* expected;
    };
    // The first value of a key wins, even when its section is opened again, and a reopened section
    // adds its new keys. Keys before a section, empty keys, and keys under an empty or unclosed
    // header are dropped. Names are case-sensitive, outer blanks are trimmed, and a line splits at
    // its first equals sign, so a=b=c would keep b=c.
    const Case cases[] = {
        {"[server]\nenvironment=Config\nenvironment=Stub\n", "server", "environment", "Config"},
        {"[server]\nstub=true\n[other]\nx=1\n[server]\nstub=false\napiurl=x\n", "server", "apiurl",
         "default"},
        {"[server]\nstub=true\n[server]\nstub=false\n", "server", "stub", "true"},
        {"environment=Stub\n[server]\n", "server", "environment", "default"},
        {"[server]\n=Stub\n", "server", "", "default"},
        {"[server]\n  apiurl =  http://a/b?c=d  \n", "server", "apiurl", "http://a/b?c=d"},
        {"[server]\nempty=\n", "server", "empty", ""},
        {"[]\nkey=v\n", "", "key", "default"},
        {"[Server]\nkey=v\n", "server", "key", "default"},
        {"[server]\nKey=v\n", "server", "key", "default"},
        {"[server]\n; comment = no\n# note\nkey=v\r\n", "server", "key", "v"},
        {"[server]\n; comment = no\n", "server", "; comment", "no"},
        {"  [server]  \n\tkey=v\n", "server", "key", "v"},
        {"[server\nkey=v\n", "server", "key", "default"},
    };
    for (const auto& c : cases) {
        // The fallback is given for a missing key only. A key with nothing after the equals sign
        // returns an empty string, and a line starting with a semicolon is still stored when it
        // contains an equals sign.
        EXPECT_EQ(IniText::Parse(c.text).Get(c.section, c.key, "default"), c.expected) << c.text;
    }
}

TEST_F(RuntimeTest, LocalConfigFallsBackToTheDefaultResource) {
    std::vector<std::string> asked;
    LocalConfig::SetTextLoader([&](std::string_view name) -> std::optional<std::string> {
        asked.emplace_back(name);
        // Refusing config forces the second request, for config-default.
        if (name == "config-default") {
            return "[server]\nenvironment=Stub\n";
        }
        return std::nullopt;
    });
    EXPECT_EQ(LocalConfig::Instance().Get("server", "environment", "Staging"), "Stub");
    EXPECT_EQ(LocalConfig::Instance().Get("server", "stub", "false"), "false");
    // Exactly two requests for two lookups show that the text is loaded once and then kept. The
    // second lookup misses its key and returns the caller's fallback.
    EXPECT_THAT(asked, ElementsAre("config", "config-default"));
}

TEST_F(RuntimeTest, JobRunnerRunsInOrderAndSurvivesAFailure) {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<int> order;
    JobRunner::AddJob([&] { order.push_back(1); });
    // The worker catches this exception and logs it, then goes on to the next job.
    JobRunner::AddJob([] { throw std::runtime_error("disk full"); });
    JobRunner::AddJob([&] {
        std::lock_guard lock(mutex);
        order.push_back(2);
        done.notify_all();
    });
    JobRunner::Start();
    // Starting twice must not run the queued jobs twice or break their order.
    JobRunner::Start();
    {
        std::unique_lock lock(mutex);
        // The time limit turns a stuck worker into a failed test instead of a hang.
        ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return order.size() == 2; }));
    }
    JobRunner::Shutdown();
    EXPECT_THAT(order, ElementsAre(1, 2));
    auto seen = Lines();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "error running job: disk full"), seen.end());
}

TEST_F(RuntimeTest, InstantJobRunsBeforeAddJobReturnsWithoutAWorker) {
    bool ran = false;
    JobRunner::AddJob([&] { ran = true; }, true);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(JobRunner::IsRunning());
    // An instant job runs inside AddJob on the caller's thread, so its exception reaches the
    // caller and is not logged as a worker failure would be.
    EXPECT_THROW(JobRunner::AddJob([] { throw std::runtime_error("x"); }, true), std::runtime_error);
}

TEST_F(RuntimeTest, ShutdownRunsQueuedJobsFromManyProducers) {
    std::atomic<int> ran{0};
    JobRunner::Start();
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                JobRunner::AddJob([&] { ++ran; });
            }
        });
    }
    // Joining the producers first guarantees that 4 x 100 jobs are queued before the shutdown.
    // Shutdown then has to run what is left in the queue, not discard it.
    for (auto& producer : producers) {
        producer.join();
    }
    JobRunner::Shutdown();
    EXPECT_EQ(ran.load(), 400);
}

TEST_F(RuntimeTest, NiceTimeTable) {
    LocalizationManager::Sources.push_back(LanguageSource{
        {"English"},
        {{"DayAbbr", {"d"}}, {"HourAbbr", {"h"}}, {"MinuteAbbr", {"m"}}, {"SecondAbbr", {"s"}}}});
    // 90061 seconds are 1 day, 1 hour, 1 minute and 1 second, and just the two largest units are
    // shown. The true flag leaves out seconds, so 59 gives an empty text. Units with a zero count
    // are skipped, as in 7200 giving 2h.
    EXPECT_EQ(Util::GetNiceTime(90061, false), "1d 1h");
    EXPECT_EQ(Util::GetNiceTime(61, true), "1m");
    EXPECT_EQ(Util::GetNiceTime(61, false), "1m 1s");
    EXPECT_EQ(Util::GetNiceTime(59, true), "");
    EXPECT_EQ(Util::GetNiceTime(59, false), "59s");
    EXPECT_EQ(Util::GetNiceTime(0, false), "");
    EXPECT_EQ(Util::GetNiceTime(7200, false), "2h");
}

TEST_F(RuntimeTest, UnknownTermIsAddedEmpty) {
    LocalizationManager::Sources.push_back(LanguageSource{{"English", "German"}, {{"Yes", {"Yes", "Ja"}}}});
    EXPECT_EQ(LocalizationManager::GetTranslation("Yes", "German"), "Ja");
    // The term exists but French is not among the languages, so the result is empty.
    EXPECT_EQ(LocalizationManager::GetTranslation("Yes", "French"), "");
    // Looking up a missing term changes the source: it is added there with no text.
    EXPECT_EQ(LocalizationManager::GetTranslation("No"), "");
    EXPECT_TRUE(LocalizationManager::Sources.front().Terms.contains("No"));
}

TEST_F(RuntimeTest, LowPerformanceDeviceTable) {
    struct Case {
        Util::QualitySettings quality;
        int memory;
        const char* gpu;
        bool low;
    };
    // An explicit High or Low overrides the device facts. Under Auto, either little memory or a
    // listed GPU name is enough: the third row has the memory of the first but is low because of
    // its GPU. Mali-T720 shows that not every Mali name counts.
    const Case cases[] = {
        {Util::QualitySettings::Auto, 4096, "Adreno (TM) 640", false},
        {Util::QualitySettings::Auto, 2048, "Adreno (TM) 640", true},
        {Util::QualitySettings::Auto, 4096, "Mali400 MP", true},
        {Util::QualitySettings::Auto, 4096, "Mali-T720", false},
        {Util::QualitySettings::High, 1024, "Mali400", false},
        {Util::QualitySettings::Low, 8192, "RTX", true},
    };
    for (const auto& c : cases) {
        Util::Quality = c.quality;
        Util::SetDeviceFacts(DeviceFacts{c.gpu, 8, c.memory, false});
        EXPECT_EQ(Util::IsLowPerformanceDevice(), c.low) << c.gpu << " " << c.memory;
    }
    Util::SetDeviceFacts(DeviceFacts{"Adreno (TM) 640", 8, 4096, false});
    // Normalizing removes the (TM) mark and the blanks.
    EXPECT_EQ(Util::NormalizedGPUName(), "Adreno640");
}

TEST_F(RuntimeTest, PoolGrowsWhenDryAndWarnsOnceOnDoubleFree) {
    Engine::Host& host = runner.GetHost();
    Engine::SceneObject& templ = host.CreateObject("bullet");
    templ.SetActive(false);
    Engine::SceneObject& poolObject = host.CreateObject("pool");
    // The pool object stays inactive until Template and Count are set, so the component does not
    // start with unset fields.
    poolObject.SetActive(false);
    Pool& pool = poolObject.AddComponent<Pool>();
    pool.Template = &templ;
    pool.Count = 0;
    poolObject.SetActive(true);
    EXPECT_EQ(pool.AvailableCount(), 0u);
    // With a count of 0 nothing is prepared, so Get has to make a copy. It is active although the
    // template is not.
    Engine::SceneObject* copy = pool.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->ActiveSelf());
    pool.Free(*copy);
    // The second Free logs once and leaves the count at 1. Adding the object again would let two
    // later callers receive the same one.
    pool.Free(*copy);
    EXPECT_EQ(pool.AvailableCount(), 1u);
    EXPECT_FALSE(copy->ActiveSelf());
    auto seen = Lines();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Object alredy freed"), 1);
    EXPECT_EQ(pool.Get(), copy);
}

}  // namespace
}  // namespace Velmor
