/*
 * Pins down when a host calls component hooks and what becomes of objects that are created,
 * copied, moved or destroyed between and during frames. Components write their hooks to the
 * fixture's log, and a test steps the runner and compares the whole sequence. Creation and
 * activation hooks run at once, inside the call that causes them, whereas start, frame and late
 * hooks wait for a step and destruction waits for the end of one. Further tests cover failures
 * thrown by user code and the lookup of the current host.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Logger.h"
#include "engine/MainThreadQueue.h"
#include "engine/Task.h"
#include "engine/Time.h"
#include "tests/engine/EngineFixture.h"

namespace Velmor::Engine::Testing {
namespace {

using ::testing::ElementsAre;

// Writes each hook as name:hook into a log it does not own. A copy made by Instantiate takes over
// both the pointer and the name, so its entries land in the same log under the same name.
class Recorder : public Component {
public:
    explicit Recorder(std::vector<std::string>* log, std::string name = "r")
        : log(log), name(std::move(name)) {}
    std::vector<std::string>* log;
    std::string name;

protected:
    void Note(const char* hook) { log->push_back(name + ":" + hook); }
    void OnCreated() override { Note("created"); }
    void OnSceneStart() override { Note("start"); }
    void OnActivated() override { Note("activated"); }
    void OnDeactivated() override { Note("deactivated"); }
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late"); }
    void OnTeardown() override { Note("teardown"); }
};

using LifecycleTest = EngineFixture;

TEST_F(LifecycleTest, HookOrderOverCreateActivateDeactivateDestroy) {
    SceneObject& object = host().CreateObject("a");
    object.AddComponent<Recorder>(&log);
    runner->Step();
    object.SetActive(false);
    runner->Step();
    object.SetActive(true);
    runner->Step();
    // Destruction is deferred. The object still gets the frame and late hooks of the next step,
    // and deactivated and teardown follow at its end.
    host().Destroy(object);
    EXPECT_FALSE(log.empty());
    runner->Step();
    // Start appears once although the object was activated twice, and the step taken while it was
    // inactive leaves no entry.
    EXPECT_THAT(log, ElementsAre("r:created", "r:activated", "r:start", "r:frame", "r:late", "r:deactivated",
                                 "r:activated", "r:frame", "r:late", "r:frame", "r:late", "r:deactivated",
                                 "r:teardown"));
    EXPECT_EQ(host().Find("a"), nullptr);
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectIsCreatedOnFirstActivation) {
    SceneObject& object = host().CreateObject("a");
    object.SetActive(false);
    object.AddComponent<Recorder>(&log);
    runner->Step();
    EXPECT_TRUE(log.empty());
    object.SetActive(true);
    // No step has run since SetActive, so both hooks were called from inside it.
    EXPECT_THAT(log, ElementsAre("r:created", "r:activated"));
}

TEST_F(LifecycleTest, ObjectsAddedInsideAFrameRunFromTheNextPass) {
    struct Spawner : Component {
        std::vector<std::string>* log;
        explicit Spawner(std::vector<std::string>* log) : log(log) {}
        void OnFrame() override {
            // Spawns a single child. Without this flag the second step would add another one and
            // its hooks would mix into the log.
            if (!spawned) {
                spawned = true;
                GetHost().CreateObject("child").AddComponent<Recorder>(log, "c");
            }
        }
        bool spawned = false;
    };
    host().CreateObject("spawner").AddComponent<Spawner>(&log);
    runner->Step();
    // The child was born during the frame pass, so it misses start and frame but still joins the
    // late pass of the same step. Its start comes in the next step, ahead of its first frame hook.
    EXPECT_THAT(log, ElementsAre("c:created", "c:activated", "c:late"));
    log.clear();
    runner->Step();
    EXPECT_THAT(log, ElementsAre("c:start", "c:frame", "c:late"));
}

TEST_F(LifecycleTest, QueriesByNameTypeAndTagWithAndWithoutInactive) {
    SceneObject& parent = host().CreateObject("parent");
    SceneObject& child = parent.CreateChild("child");
    child.Tag = "Player";
    child.AddComponent<Recorder>(&log);
    // Searches skip inactive objects unless they are passed true. The lookup through the parent's
    // transform goes by name and finds the child regardless.
    child.SetActive(false);

    EXPECT_EQ(host().Find("child"), nullptr);
    EXPECT_EQ(host().FindWithTag("Player"), nullptr);
    EXPECT_EQ(host().FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(host().FindObjectOfType<Recorder>(true), nullptr);
    EXPECT_EQ(parent.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(parent.GetComponentsInChildren<Recorder>(true).size(), 1u);
    EXPECT_EQ(parent.GetTransform().Find("child"), &child.GetTransform());

    child.SetActive(true);
    EXPECT_EQ(host().Find("child"), &child);
    EXPECT_EQ(host().FindWithTag("Player"), &child);
    EXPECT_EQ(host().FindObjectsOfType<Recorder>().size(), 1u);
}

TEST_F(LifecycleTest, InstantiateCopiesTreeAndRunsHooksOnTheCopy) {
    SceneObject& original = host().CreateObject("template");
    original.AddComponent<Recorder>(&log, "t");
    original.CreateChild("part").Layer = 5;
    original.GetTransform().LocalPosition = {1, 2, 3};
    // The original has already logged its own creation. Clearing here leaves just the entries made
    // by the copy.
    log.clear();
    SceneObject& copy = host().Instantiate(original);
    EXPECT_EQ(copy.Name(), "template(Clone)");
    EXPECT_EQ(copy.GetTransform().LocalPosition, (Vector3{1, 2, 3}));
    ASSERT_EQ(copy.Children().size(), 1u);
    EXPECT_EQ(copy.Children()[0]->Layer, 5);
    EXPECT_THAT(log, ElementsAre("t:created", "t:activated"));
    EXPECT_NE(copy.GetComponent<Recorder>(), original.GetComponent<Recorder>());
}

TEST_F(LifecycleTest, ReparentKeepsWorldPlacement) {
    SceneObject& a = host().CreateObject("a");
    a.GetTransform().LocalPosition = {10, 0, 0};
    SceneObject& b = host().CreateObject("b");
    b.GetTransform().LocalPosition = {12, 1, 0};
    // The local position is recomputed against the new parent: 12 - 10 = 2 and 1 - 0 = 1, so the
    // world position stays (12, 1, 0).
    b.SetParent(&a);
    EXPECT_EQ(b.GetTransform().LocalPosition, (Vector3{2, 1, 0}));
    EXPECT_EQ(b.GetTransform().Position(), (Vector3{12, 1, 0}));
    EXPECT_EQ(b.Parent(), &a);
}

class Failing : public Component {
public:
    int frames = 0;

protected:
    void OnFrame() override {
        ++frames;
        throw std::runtime_error("boom");
    }
};

Task FailingTask() {
    co_await NextFrame();
    throw std::runtime_error("task boom");
}

// Hooks, delayed calls and tasks that throw: each failure is logged with what failed and whose it
// was (the component's type and its object's place), and the frame loop goes on.
TEST_F(LifecycleTest, FailuresAreLoggedNamingComponentAndObjectAndTheLoopGoesOn) {
    std::vector<std::string> errors;
    const int handler = Logger::AddHandler([&](std::string_view message, std::string_view, LogType type) {
        if (type == LogType::Error) {
            errors.emplace_back(message);
        }
    });
    auto& failing = host().CreateObject("robot").CreateChild("arm").AddComponent<Failing>();
    // The first step reaches 0.1 s and the second 0.2 s, so this call falls due in the second
    // step. Its failure is therefore expected before the second OnFrame failure.
    failing.Invoke(0.15, [] { throw std::logic_error("late boom"); });
    failing.StartTask(FailingTask());
    // Throws an int, which has no message to read, hence the text "unknown failure". Work posted
    // to the host belongs to no component, so its report names none.
    host().MainThread().Post([] { throw 7; });
    runner->Step(3);
    // The handler writes into a local vector by reference and must be gone before that vector is.
    Logger::RemoveHandler(handler);

    EXPECT_EQ(failing.frames, 3);
    // The type is written with its namespaces and the object with its path from the root, parent
    // first.
    const std::string whose =
        " in Velmor::Engine::Testing::(anonymous namespace)::Failing on \"robot/arm\": ";
    EXPECT_THAT(errors, ElementsAre("main-thread work failed: unknown failure",   //
                                    "OnFrame failed" + whose + "boom",            //
                                    "task failed" + whose + "task boom",          //
                                    "delayed call failed" + whose + "late boom",  //
                                    "OnFrame failed" + whose + "boom",            //
                                    "OnFrame failed" + whose + "boom"));
}

// The services the app reaches statically find the newest host still alive, whichever goes first.
TEST(HostTest, CurrentIsTheNewestLiveHostWhateverOrderTheyGo) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("velmor-hosts-" + std::to_string(::getpid()));
    const auto make = [&](const char* name) {
        return std::make_unique<Host>(HostOptions{folder / name, folder / name, nullptr});
    };
    for (const bool oldestFirst : {true, false}) {
        SCOPED_TRACE(oldestFirst ? "oldest first" : "newest first");
        auto older = make("older");
        auto newer = make("newer");
        EXPECT_EQ(Host::Current(), newer.get());
        if (oldestFirst) {
            // Removing a host that is not the current one must leave the current one alone. In the
            // other order, the lookup has to fall back to the older host.
            older.reset();
            EXPECT_EQ(Host::Current(), newer.get());
            newer.reset();
        } else {
            newer.reset();
            EXPECT_EQ(Host::Current(), older.get());
            older.reset();
        }
        EXPECT_EQ(Host::Current(), nullptr);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(LifecycleTest, DestroyingAParentTearsDownChildrenAndEmptiesHandles) {
    SceneObject& parent = host().CreateObject("parent");
    auto& child = parent.CreateChild("child").AddComponent<Recorder>(&log, "c");
    Ref<Component> handle(&child);
    runner->Step();
    host().Destroy(parent);
    // Destroy has only marked the tree, so the handle still leads to a live component. The next
    // step tears the child down along with its parent and empties the handle.
    EXPECT_TRUE(handle);
    runner->Step();
    EXPECT_FALSE(handle);
    EXPECT_EQ(log.back(), "c:teardown");
}

}  // namespace
}  // namespace Velmor::Engine::Testing
