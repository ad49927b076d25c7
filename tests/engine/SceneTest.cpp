/*
 * Exercises loading, unloading and reloading of scenes that are built by registered functions. A
 * load returns an operation, which later steps carry out and which ends with either a scene or a
 * failure. Components log their creation and teardown, so the tests can tell in which order old
 * content leaves and new content arrives. Tasks started on components show how waiting code sees
 * the result of a load and what happens to it when its scene goes away.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "tests/engine/EngineFixture.h"

namespace Velmor::Engine::Testing {
namespace {

using ::testing::ElementsAre;

using SceneTest = EngineFixture;

struct Marker : Component {
    std::vector<std::string>* log;
    explicit Marker(std::vector<std::string>* log) : log(log) {}
    void OnCreated() override { log->push_back(Object().Name() + " created"); }
    void OnTeardown() override { log->push_back(Object().Name() + " teardown"); }
};

struct Waiter : Component {};

TEST_F(SceneTest, ALoadThatCannotBeCarriedOutEndsAsAFailureTheWaitingTaskSees) {
    host().Scenes().Register("Broken", [this](Scene& scene) {
        // The object is added before the throw, so there is a half-built scene for the failed load
        // to discard.
        scene.CreateObject("BrokenRoot").AddComponent<Marker>(&log);
        throw std::runtime_error("model missing");
    });
    int loadedEvents = 0;
    host().Scenes().AddLoadedHandler([&](Scene&) { ++loadedEvents; });
    auto& waiter = host().CreateObject("waiter").AddComponent<Waiter>();
    for (const char* name : {"Broken", "Nowhere"}) {
        SCOPED_TRACE(name);
        bool seen = false;
        bool failed = false;
        bool noScene = false;
        auto operation = host().Scenes().LoadAdditive(name);
        // The lambda captures nothing and takes everything as parameters. A coroutine keeps its
        // parameters, whereas captures would belong to the temporary lambda object, which is gone
        // when this statement ends. The referenced flags and the operation live until the end of
        // the loop body, after the wait.
        TaskHandle wait = waiter.StartTask(
            [](const SceneOperation& operation, bool& seen, bool& failed, bool& noScene) -> Task {
                co_await WaitUntil([&operation] { return operation.IsDone(); });
                seen = true;
                failed = operation.Failed();
                noScene = operation.GetScene() == nullptr;
            }(*operation, seen, failed, noScene));
        // Gives the task at most five steps, so a load that did not finish would fail the test
        // instead of hanging it.
        EXPECT_TRUE(runner->StepUntil([&] { return wait.IsDone(); }, 5));
        EXPECT_TRUE(seen);
        EXPECT_TRUE(failed);
        EXPECT_TRUE(noScene);
    }
    // The half-built scene is gone without a hook of it having run.
    EXPECT_EQ(host().Scenes().GetByName("Broken"), nullptr);
    EXPECT_EQ(host().Scenes().Scenes().size(), 1u);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(loadedEvents, 0);
}

TEST_F(SceneTest, NamesFromDataResolveThroughTheOneRegistry) {
    // Part models and arenas are named by content; one resolver builds them all.
    host().Scenes().SetResolver([this](const std::string& name) -> SceneManager::Builder {
        // Matches at position 0 only, so the name has to begin with Part. An empty builder tells
        // the manager that the name is unknown.
        if (name.rfind("Part", 0) != 0) {
            return {};
        }
        // The name is copied into the builder, which may run after the resolver's reference has
        // ended.
        return [this, name](Scene& scene) { scene.CreateObject(name + "Model").AddComponent<Marker>(&log); };
    });
    // This name also fits the resolver's prefix. The log shows HandMadeAxe and no PartAxeModel, so
    // an explicit registration wins.
    host().Scenes().Register(
        "PartAxe", [this](Scene& scene) { scene.CreateObject("HandMadeAxe").AddComponent<Marker>(&log); });
    EXPECT_TRUE(host().Scenes().CanLoad("PartChain"));
    EXPECT_FALSE(host().Scenes().CanLoad("Savana"));
    auto chain = host().Scenes().LoadAdditive("PartChain");
    auto axe = host().Scenes().LoadAdditive("PartAxe");
    auto arena = host().Scenes().LoadAdditive("Savana");
    // An unknown name fails at once, before any step, while the other two loads need the runner to
    // advance.
    EXPECT_TRUE(arena->Failed());
    runner->Step(2);
    ASSERT_TRUE(chain->IsDone() && axe->IsDone());
    EXPECT_FALSE(chain->Failed());
    EXPECT_EQ(chain->GetScene()->Name(), "PartChain");
    EXPECT_THAT(log, ElementsAre("PartChainModel created", "HandMadeAxe created"));
}

TEST_F(SceneTest, TheFirstSceneReloadsAndRunsTheStartUpAgain) {
    int starts = 0;
    host().Scenes().Register("Game", [this, &starts](Scene& scene) {
        // Counts the builds and numbers the controller, so an object from the second build can be
        // told from the first.
        ++starts;
        scene.CreateObject("Controller" + std::to_string(starts)).AddComponent<Marker>(&log);
    });
    host().Scenes().Register(
        "Lobby", [this](Scene& scene) { scene.CreateObject("LobbyRoot").AddComponent<Marker>(&log); });
    host().CreateObject("Boot").AddComponent<Marker>(&log);
    host().Scenes().LoadSingle("Game");
    runner->Step();
    // Boot was created at once, outside any load. The single load then tears it down before the
    // new controller is created.
    EXPECT_THAT(log, ElementsAre("Boot created", "Boot teardown", "Controller1 created"));
    EXPECT_EQ(&host().Scenes().ActiveScene(), host().Scenes().GetByName("Game"));
    // Game is the sole scene loaded at this point, and unloading it is refused through a failed
    // operation.
    EXPECT_TRUE(host().Scenes().Unload(host().Scenes().ActiveScene())->Failed());

    host().Scenes().LoadAdditive("Lobby");
    runner->Step();
    auto* controller = host().Find("Controller1")->GetComponent<Marker>();
    int frames = 0;
    // The loop has no exit of its own, so the task can be done later only because the reload ended
    // it together with its component.
    TaskHandle startUp = controller->StartTask([](int& frames) -> Task {
        for (;;) {
            ++frames;
            co_await NextFrame();
        }
    }(frames));
    log.clear();
    auto reload = host().Scenes().ReloadFirstScene();
    runner->Step();
    ASSERT_TRUE(reload->IsDone());
    EXPECT_FALSE(reload->Failed());
    // Reloading clears the added Lobby as well as the old Game scene, and both are torn down
    // before the builder's new controller is created.
    EXPECT_THAT(log, ElementsAre("LobbyRoot teardown", "Controller1 teardown", "Controller2 created"));
    EXPECT_TRUE(startUp.IsDone());
    EXPECT_EQ(host().Scenes().Scenes().size(), 1u);
    EXPECT_EQ(host().Find("Controller1"), nullptr);
    EXPECT_NE(host().Find("Controller2"), nullptr);
    EXPECT_EQ(&host().Scenes().ActiveScene(), reload->GetScene());
}

}  // namespace
}  // namespace Velmor::Engine::Testing
