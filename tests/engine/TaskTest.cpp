/*
 * Runs coroutine tasks on components and checks in which frame they resume and when they end.
 * StartTask runs the body at once up to its first wait; after that runner->Step() resumes it as
 * its wait comes due, with 0.1 s per step. A task belongs to the component that started it and
 * ends when that component's object is deactivated or destroyed, while a TaskHandle can still be
 * asked about it afterwards. The expected logs and counters therefore depend on the exact number
 * of steps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/TaskScheduler.h"
#include "engine/Time.h"
#include "tests/engine/EngineFixture.h"

namespace Velmor::Engine::Testing {
namespace {

using ::testing::ElementsAre;

using TaskTest = EngineFixture;

// Gives the tests a component to start tasks on; the behaviour under test is all in the base.
struct Owner : Component {};

// Passes through three kinds of wait and logs after each, so the log shows how far it got. The log
// is held by reference and must outlive the task.
Task Steps(std::vector<std::string>& log) {
    log.push_back("begin");
    co_await NextFrame();
    log.push_back("frame");
    co_await WaitSeconds(0.35);
    log.push_back("seconds");
    co_await EndOfFrame();
    log.push_back("end");
}

TEST_F(TaskTest, RunsAtOnceThenResumesOncePerFrame) {
    auto& owner = host().CreateObject("o").AddComponent<Owner>();
    TaskHandle task = owner.StartTask(Steps(log));
    EXPECT_THAT(log, ElementsAre("begin"));
    runner->Step();
    EXPECT_THAT(log, ElementsAre("begin", "frame"));
    runner->Step(3);  // 0.3 s of 0.35
    EXPECT_EQ(log.size(), 2u);
    // The wait began at 0.1 s, so its fourth frame reaches 0.4 s and passes 0.35. The end-of-frame
    // wait then completes within this same step, which is why "seconds" and "end" appear together.
    runner->Step();
    EXPECT_THAT(log, ElementsAre("begin", "frame", "seconds", "end"));
    EXPECT_TRUE(task.IsDone());
}

TEST_F(TaskTest, ScaledSecondsFollowTheTimeScaleAndRealSecondsDoNot) {
    auto& owner = host().CreateObject("o").AddComponent<Owner>();
    bool scaled = false;
    bool real = false;
    // State goes in as parameters, not captures. A coroutine keeps its parameters in its own
    // frame, but captures stay in the lambda object, here a temporary that is gone when the
    // statement ends, while the task still has to resume.
    owner.StartTask([](bool& done) -> Task {
        co_await WaitSeconds(1.0);
        done = true;
    }(scaled));
    owner.StartTask([](bool& done) -> Task {
        co_await WaitRealSeconds(1.0);
        done = true;
    }(real));
    host().GetTime().SetTimeScale(0.5);
    // Eleven steps are 1.1 real seconds but only 0.55 scaled ones at half speed; eleven more bring
    // the scaled time to 1.1. The scale is set after both tasks began waiting, so a running wait
    // follows the change.
    runner->Step(11);
    EXPECT_TRUE(real);
    EXPECT_FALSE(scaled);
    runner->Step(11);
    EXPECT_TRUE(scaled);
}

// With zero frames it finishes without ever suspending, which tests awaiting a child that is
// already done.
Task Child(std::vector<std::string>& log, int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
    }
    log.push_back("child done");
}

TEST_F(TaskTest, UntilAndNestedTasks) {
    auto& owner = host().CreateObject("o").AddComponent<Owner>();
    bool flag = false;
    owner.StartTask([](std::vector<std::string>& log, bool& flag) -> Task {
        co_await WaitUntil([&flag] { return flag; });
        log.push_back("until");
        co_await Child(log, 2);
        log.push_back("after child");
        co_await Child(log, 0);
        log.push_back("after instant child");
    }(log, flag));
    runner->Step(3);
    EXPECT_TRUE(log.empty());
    flag = true;
    // This step meets the condition and starts the child, which waits for its first frame. Two
    // more steps finish it, and the parent goes on in that same step, through the second child and
    // to its end.
    runner->Step();
    EXPECT_THAT(log, ElementsAre("until"));
    runner->Step(2);
    EXPECT_THAT(log, ElementsAre("until", "child done", "after child", "child done", "after instant child"));
}

TEST_F(TaskTest, TaskEndsWithItsOwnerButNotWithALongerLivedHost) {
    SceneObject& screen = host().CreateObject("screen");
    auto& screenOwner = screen.AddComponent<Owner>();
    auto& app = host().CreateObject("app").AddComponent<Owner>();
    int onScreen = 0;
    int onApp = 0;
    auto counter = [](int& count) -> Task {
        for (;;) {
            ++count;
            co_await NextFrame();
        }
    };
    TaskHandle a = screenOwner.StartTask(counter(onScreen));
    TaskHandle b = app.StartTask(counter(onApp));
    // Deactivation ends the task inside the call, with no step needed. The screen's counter stays
    // at the 1 from its start, while the app's gets 1 + 2 = 3.
    screen.SetActive(false);
    EXPECT_TRUE(a.IsDone());
    runner->Step(2);
    EXPECT_EQ(onScreen, 1);
    EXPECT_EQ(onApp, 3);
    host().Destroy(app.Object());
    // Unlike deactivation, destruction takes effect during a frame, so the handle is checked only
    // after a step.
    runner->Step();
    EXPECT_TRUE(b.IsDone());
}

// A reply handed over later, on another host, asks whether the host of the task that wanted it
// is still there; an awaited task reads the host it runs on, its awaiter's.
TEST_F(TaskTest, ATaskReadsTheLifeOfItsHostWithoutWaiting) {
    SceneObject& screen = host().CreateObject("screen");
    auto& screenOwner = screen.AddComponent<Owner>();
    std::weak_ptr<void> direct;
    std::weak_ptr<void> nested;
    int steps = 0;
    // Both lambdas capture, which is allowed here because they are named locals that outlive the
    // tasks created from them.
    auto inner = [&]() -> Task {
        nested = co_await ThisTaskHostLife{};
        ++steps;
        co_await NextFrame();
    };
    auto outer = [&]() -> Task {
        direct = co_await ThisTaskHostLife{};
        ++steps;
        co_await inner();
    };
    screenOwner.StartTask(outer());
    // Both tasks have read their host's life before StartTask returns, so the await does not
    // suspend and costs no frame.
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(direct.expired());
    EXPECT_FALSE(nested.expired());
    // Comparing the locked pointers shows that the nested task reports the same host as its
    // awaiter, and not a life of its own.
    EXPECT_EQ(direct.lock(), screenOwner.LifeToken().lock());
    EXPECT_EQ(nested.lock(), screenOwner.LifeToken().lock());
    host().Destroy(screen);
    runner->Step();
    // The results are weak, so keeping them does not prolong the host's life; both expire once the
    // screen is destroyed.
    EXPECT_TRUE(direct.expired());
    EXPECT_TRUE(nested.expired());
}

TEST_F(TaskTest, DisablingTheHostLeavesItsTasksRunningUntilItsObjectGoesInactive) {
    // A one-click button: it turns itself off, waits for the reply and only then releases the
    // interface's block. Its task must see the reply although the button is disabled.
    SceneObject& screen = host().CreateObject("screen");
    auto& button = screen.AddComponent<Owner>();
    bool replied = false;
    bool blockReleased = false;
    TaskHandle click = button.StartTask([](Owner& self, bool& replied, bool& released) -> Task {
        self.SetEnabled(false);
        co_await WaitUntil([&replied] { return replied; });
        released = true;
        self.SetEnabled(true);
    }(button, replied, blockReleased));
    runner->Step(3);
    EXPECT_FALSE(button.Enabled());
    EXPECT_FALSE(click.IsDone());
    replied = true;
    runner->Step();
    EXPECT_TRUE(blockReleased);
    EXPECT_TRUE(click.IsDone());
    EXPECT_TRUE(button.IsActiveAndEnabled());

    // A disabled host may start tasks; hiding its object ends them, as it ends an enabled host's.
    button.SetEnabled(false);
    int frames = 0;
    TaskHandle counting = button.StartTask([](int& frames) -> Task {
        for (;;) {
            ++frames;
            co_await NextFrame();
        }
    }(frames));
    runner->Step(2);
    EXPECT_EQ(frames, 3);
    screen.SetActive(false);
    EXPECT_TRUE(counting.IsDone());
    // Ending is final: the counter stays at 3, 1 from the start and 2 from the steps, even though
    // object and component are active again.
    screen.SetActive(true);
    button.SetEnabled(true);
    runner->Step(2);
    EXPECT_EQ(frames, 3);
}

TEST_F(TaskTest, RealTimeWaitsCountAStallInFull) {
    // Frame time is clamped after a stall so gameplay does not jump; a real-time time-out must
    // not run long because of it.
    auto& owner = host().CreateObject("o").AddComponent<Owner>();
    bool real = false;
    bool scaled = false;
    bool invoked = false;
    owner.StartTask([](bool& done) -> Task {
        co_await WaitRealSeconds(2.0);
        done = true;
    }(real));
    owner.StartTask([](bool& done) -> Task {
        co_await WaitSeconds(2.0);
        done = true;
    }(scaled));
    // The last argument makes the delay count real time, so this call comes due along with the
    // real-time wait.
    owner.Invoke(
        2.0, [&invoked] { invoked = true; }, true);
    runner->Clock().Advance(5.0);
    // The step adds its own fixed delta to the 5 s stall. Real time passes 2 s at once, but the
    // clamped frame time stays under 1 s, so the scaled wait is still pending.
    runner->Step();
    EXPECT_TRUE(real);
    EXPECT_TRUE(invoked);
    EXPECT_FALSE(scaled);
    EXPECT_LT(host().GetTime().UnscaledTime(), 1.0);
    EXPECT_DOUBLE_EQ(host().GetTime().RealTime(), 5.0 + runner->FixedDelta());
}

TEST_F(TaskTest, AwaitingATaskOfAnotherOwnerAndFailingTasks) {
    auto& a = host().CreateObject("a").AddComponent<Owner>();
    auto& b = host().CreateObject("b").AddComponent<Owner>();
    // Needs three frames on b; the task on a resumes in the same step in which it finishes.
    TaskHandle slow = b.StartTask(Child(log, 3));
    TaskHandle waiter = a.StartTask([](TaskHandle other, std::vector<std::string>& log) -> Task {
        co_await other;
        log.push_back("waited");
        // The exception is kept in the task and shows as Failed(); it does not leave Step(). A
        // failed task also counts as done, so code that needs success must check both.
        throw std::runtime_error("late failure");
    }(slow, log));
    runner->Step(3);
    EXPECT_THAT(log, ElementsAre("child done", "waited"));
    EXPECT_TRUE(waiter.IsDone());
    EXPECT_TRUE(waiter.Failed());
    runner->Step();  // the loop goes on
}

TEST_F(TaskTest, ATaskMayDeactivateItsOwnOwner) {
    auto& owner = host().CreateObject("o").AddComponent<Owner>();
    TaskHandle task = owner.StartTask([](Owner& self, std::vector<std::string>& log) -> Task {
        co_await NextFrame();
        // Ends the task that is executing this very line. A coroutine cannot be destroyed while it
        // runs, so it continues to its next wait and is removed there; the last log line is never
        // reached.
        self.Object().SetActive(false);
        log.push_back("still running this step");
        co_await NextFrame();
        log.push_back("never");
    }(owner, log));
    runner->Step(3);
    EXPECT_THAT(log, ElementsAre("still running this step"));
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(host().Tasks().Count(), 0u);
}

}  // namespace
}  // namespace Velmor::Engine::Testing
