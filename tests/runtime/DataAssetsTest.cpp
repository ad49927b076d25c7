/*
 * Tests shared float variables, game events, timeline seeking and small scene components, using
 * the headless runner where scene objects are needed. Variables send OnChange notices, references
 * read either a constant or a variable, and derived variables follow such references once
 * activated. Listeners join an event when their object becomes active and leave when it is
 * switched off, so the fixture fills in their fields while the object is inactive. Static hooks
 * replaced by a test have to be restored before it ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include <cmath>

#include "engine/HeadlessRunner.h"
#include "runtime/DataAssets.h"
#include "runtime/ExtendSceneObject.h"
#include "runtime/FloatRatioVariable.h"
#include "runtime/GameEvent.h"
#include "runtime/GameEventListener.h"
#include "runtime/MinFloatVariable.h"
#include "runtime/SelfSwitchComponents.h"
#include "runtime/TimelineTools.h"

namespace Velmor {
namespace {

using ::testing::ElementsAre;

TEST(FloatVariableTest, OnlyRealChangesNotify) {
    FloatVariable variable;
    int heard = 0;
    variable.OnChange.Add([&] { ++heard; });
    variable.SetValue(2.0f);
    // Writing the value already held sends no notice, so the count stays at 1.
    variable.SetValue(2.0f);
    EXPECT_EQ(heard, 1);
    variable.DefaultValue = 5.0f;
    // Activation puts the variable back to its default. Going from 2 to 5 is a real change, so it
    // is heard as well.
    variable.OnActivated();
    EXPECT_EQ(variable.Value(), 5.0f);
    EXPECT_EQ(heard, 2);
}

TEST(DataAssetsTest, EveryoneNamingAnAssetSharesOneInstanceMadeOnFirstUse) {
    DataAssets registry;
    int authored = 0;
    auto defaultSixty = [&authored](FloatVariable& variable) {
        ++authored;
        variable.DefaultValue = 60.0f;
    };
    // The battle writes the remaining time and the HUD reads it, each naming the same asset.
    FloatVariable& written = registry.Get<FloatVariable>("RemainingTime", defaultSixty);
    EXPECT_EQ(written.Value(), 60.0f);
    written.SetValue(42.0f);
    // The second Get passes the same callback, but the asset exists by now. The callback is
    // skipped, and the written 42 is not put back to 60.
    FloatVariable& read = registry.Get<FloatVariable>("RemainingTime", defaultSixty);
    EXPECT_EQ(&read, &written);
    EXPECT_EQ(read.Value(), 42.0f);
    EXPECT_EQ(authored, 1);
    EXPECT_NE(&registry.Get<FloatVariable>("MaxTapTime"), &written);
    EXPECT_EQ(registry.Find<FloatVariable>("RemainingTime"), &written);
    EXPECT_EQ(registry.Find<FloatVariable>("Nothing"), nullptr);
    // A name is bound to the type it was first made with. Find answers a mismatch with null, while
    // Get throws because it cannot hand out a reference of the wrong type.
    EXPECT_EQ(registry.Find<GameEvent>("RemainingTime"), nullptr);
    EXPECT_THROW(registry.Get<GameEvent>("RemainingTime"), std::logic_error);

    // A derived variable is activated once its inputs are authored, so it follows them.
    FloatRatioVariable& share =
        registry.Get<FloatRatioVariable>("HealthShare", [&](FloatRatioVariable& ratio) {
            // This callback asks the registry for another asset while HealthShare is still being
            // made, so Get has to cope with being called from inside itself. With false the
            // reference reads its variable, and with true it reads the constant beside it.
            ratio.Divident = FloatReference{false, 0.0f, &registry.Get<FloatVariable>("Health")};
            ratio.Divisor = FloatReference{true, 200.0f, nullptr};
        });
    int heard = 0;
    share.OnChange.Add([&heard] { ++heard; });
    // Health was authored inside the callback above, so this finds that same variable. The share
    // becomes 50 / 200 = 0.25 with a single notice.
    registry.Get<FloatVariable>("Health").SetValue(50.0f);
    EXPECT_EQ(heard, 1);
    EXPECT_FLOAT_EQ(share.Value(), 0.25f);

    EXPECT_EQ(&DataAssets::Shared(), &DataAssets::Shared());
    registry.Clear();
    EXPECT_EQ(registry.Find<FloatVariable>("RemainingTime"), nullptr);
}

TEST(FloatReferenceTest, SettingThroughAVariableNotifiesTwiceAndConstantsNever) {
    FloatVariable variable;
    int heard = 0;
    variable.OnChange.Add([&] { ++heard; });
    FloatReference reference{false, 0.0f, &variable};
    reference.SetValue(3.0f);
    // One change made through the reference is heard twice, so listeners must tolerate a repeated
    // notice. Setting 3 again adds none.
    EXPECT_EQ(heard, 2);
    reference.SetValue(3.0f);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(static_cast<float>(reference), 3.0f);

    FloatReference constant;
    constant.SetValue(4.0f);
    EXPECT_EQ(constant.Value(), 4.0f);
    // A constant has no variable behind it, so there is no change list to subscribe to and its
    // change time stays 0.
    EXPECT_EQ(constant.OnChange(), nullptr);
    EXPECT_EQ(constant.LastChanged(), 0.0f);
}

TEST(DerivedVariableTest, RatioAndMinFollowTheirInputsOncePerChange) {
    FloatVariable health;
    FloatVariable maximum;
    FloatRatioVariable ratio;
    ratio.Divident = {false, 0.0f, &health};
    ratio.Divisor = {false, 0.0f, &maximum};
    int heard = 0;
    ratio.OnChange.Add([&] { ++heard; });
    ratio.OnActivated();
    ratio.OnActivated();  // a second activation must not double the notices
    maximum.SetValue(0.0f);
    health.SetValue(1.0f);
    // Two activations and two writes add up to a single notice. Activation itself is silent, and
    // so is writing a 0 that maximum already holds.
    EXPECT_EQ(heard, 1);
    // Division by zero is not guarded: 1 / 0 gives infinity, and 0 / 0 below gives NaN.
    EXPECT_TRUE(std::isinf(ratio.Value()));
    health.SetValue(0.0f);
    EXPECT_TRUE(std::isnan(ratio.Value()));
    maximum.SetValue(4.0f);
    health.SetValue(2.0f);
    EXPECT_EQ(ratio.Value(), 0.5f);
    // A derived value belongs to its inputs. Writing 9 directly has no lasting effect, and the
    // ratio still reads 2 / 4 = 0.5.
    ratio.SetValue(9.0f);
    EXPECT_EQ(ratio.Value(), 0.5f);

    MinFloatVariable smaller;
    // The smaller of the constant 3 and maximum, which is 4 at this point, is 3. Once maximum
    // drops to 1, the result follows it with one notice.
    smaller.First = {true, 3.0f, nullptr};
    smaller.Second = {false, 0.0f, &maximum};
    int minHeard = 0;
    smaller.OnChange.Add([&] { ++minHeard; });
    smaller.OnActivated();
    EXPECT_EQ(smaller.Value(), 3.0f);
    maximum.SetValue(1.0f);
    EXPECT_EQ(minHeard, 1);
    EXPECT_EQ(smaller.Value(), 1.0f);
}

class GameEventTest : public ::testing::Test {
protected:
    // Creates a named object whose listener records that name each time it hears the event. A null
    // scope makes it a listener for unscoped raises.
    GameEventListener& MakeListener(const std::string& name, Engine::SceneObject* scope = nullptr) {
        Engine::SceneObject& object = runner.GetHost().CreateObject(name);
        // The object is switched off before the component is added, so that registration waits
        // until Event, Scope and Response are set. Switching it on at the end is what registers
        // the listener.
        object.SetActive(false);
        auto& listener = object.AddComponent<GameEventListener>();
        listener.Event = &event;
        listener.Scope = scope;
        listener.Response.Add([this, name] { heard.push_back(name); });
        object.SetActive(true);
        return listener;
    }
    // The event asset outlives the scene objects that listen to it.
    GameEvent event;
    // Members are destroyed in reverse order, so the runner has to be declared after the event for
    // its objects to go first.
    Engine::HeadlessRunner runner{
        Engine::HostOptions{{}, std::filesystem::temp_directory_path() / "velmor-runtime", {}}};
    std::vector<std::string> heard;
};

TEST_F(GameEventTest, NewestFirstOnceEachAndScoped) {
    auto& a = MakeListener("a");
    MakeListener("b");
    // This listener is registered already. The second call must neither double its response nor
    // move it to the front, or the order below would not be b, a.
    event.RegisterListener(&a);
    Engine::SceneObject& scope = runner.GetHost().CreateObject("scope");
    MakeListener("scoped", &scope);
    event.Raise();
    EXPECT_THAT(heard, ElementsAre("b", "a"));
    heard.clear();
    event.Raise(&scope);
    // Passing an explicit null is a scoped raise that matches nobody. It differs from Raise
    // without arguments, which reaches the unscoped listeners a and b.
    event.Raise(nullptr);
    EXPECT_THAT(heard, ElementsAre("scoped"));
    heard.clear();
    a.Object().SetActive(false);
    event.Raise();
    EXPECT_THAT(heard, ElementsAre("b"));
}

TEST_F(GameEventTest, ListenersMayRemoveThemselvesOrOthersDuringARaise) {
    auto& a = MakeListener("a");
    auto& b = MakeListener("b");
    auto& c = MakeListener("c");
    // The newest listener c runs first and switches off b before its turn, so b is skipped in the
    // same raise. Then a records its name and switches itself off, which leaves c alone for the
    // next raise.
    c.Response.Add([&] { b.Object().SetActive(false); });
    a.Response.Add([&] { a.Object().SetActive(false); });
    event.Raise();
    EXPECT_THAT(heard, ElementsAre("c", "a"));
    heard.clear();
    event.Raise();
    EXPECT_THAT(heard, ElementsAre("c"));
}

TEST_F(GameEventTest, AListenerOutlivingItsEventForgetsIt) {
    auto shortLived = std::make_unique<GameEvent>();
    Engine::SceneObject& scope = runner.GetHost().CreateObject("scope");
    auto& global = MakeListener("global");
    auto& scoped = MakeListener("scoped", &scope);
    for (GameEventListener* listener : {&global, &scoped}) {
        // Switching the object off leaves the fixture event, and switching it on again registers
        // with the short-lived one. Changing Event while registered would leave the old
        // registration behind.
        listener->Object().SetActive(false);
        listener->Event = shortLived.get();
        listener->Object().SetActive(true);
    }
    // Destroying the event clears the Event pointer of its listeners, both the unscoped one and
    // the one registered under a scope.
    shortLived.reset();
    EXPECT_EQ(global.Event, nullptr);
    EXPECT_EQ(scoped.Event, nullptr);
    // Unregistering after the event is gone must not touch it (the sanitizer build checks).
    global.Object().SetActive(false);
    scoped.Object().SetActive(false);
}

// Timeline player without playback, whose time changes only when a test or a seek sets it. Seeks
// land on the first number of a marker, so Fight is at 4.0 and Intro at 1.0.
struct FakePlayer : Engine::ITimelinePlayer {
    Engine::Timeline timeline{{{"Markers", {{"Intro", 1.0, 1.0}, {"Fight", 4.0, 1.0}}}}, 10.0};
    double time = 0.0;
    const Engine::Timeline* GetTimeline() const override { return &timeline; }
    double GetTime() const override { return time; }
    void SetTime(double value) override { time = value; }
};

TEST(TimelineToolsTest, SeeksOnlyInTheAskedDirection) {
    FakePlayer player;
    EXPECT_TRUE(TimelineTools::ForwardToAnnotation(player, "Markers", "Fight"));
    EXPECT_EQ(player.time, 4.0);
    // Intro at 1.0 lies behind the current 4.0, so the forward seek refuses and leaves the time
    // untouched. The backward seek accepts the same marker.
    EXPECT_FALSE(TimelineTools::ForwardToAnnotation(player, "Markers", "Intro"));
    EXPECT_EQ(player.time, 4.0);
    EXPECT_TRUE(TimelineTools::BackwardToAnnotation(player, "Markers", "Intro"));
    EXPECT_EQ(player.time, 1.0);
    // An unknown track makes the seek return false, and an unknown marker makes the lookup return
    // null. Neither throws.
    EXPECT_FALSE(TimelineTools::ForwardToAnnotation(player, "Other", "Fight"));
    TimelineTools::GoToAnnotation(player, "Markers", "Fight");
    EXPECT_EQ(player.time, 4.0);
    EXPECT_EQ(TimelineTools::GetAnnotation(player, "Markers", "Missing"), nullptr);
}

TEST(SelfSwitchTest, ComponentsRemoveOrSwitchOffTheirObject) {
    Engine::HeadlessRunner runner{
        Engine::HostOptions{{}, std::filesystem::temp_directory_path() / "velmor-runtime", {}}};
    Engine::Host& host = runner.GetHost();
    Engine::SceneObject& doomed = host.CreateObject("doomed");
    doomed.AddComponent<DestroyIfActive>();
    Engine::SceneObject& sleeper = host.CreateObject("sleeper");
    sleeper.AddComponent<DisableOnAwake>();
    Engine::SceneObject& low = host.CreateObject("low");
    low.AddComponent<DisableOnLow>();
    runner.Step();
    EXPECT_EQ(host.Find("doomed"), nullptr);
    EXPECT_FALSE(sleeper.ActiveSelf());
    EXPECT_TRUE(low.ActiveSelf());
    // The low object has already passed a step, so its component must ask for the quality again
    // later on, not just when it wakes.
    AppQuality::IsLow = [] { return true; };
    runner.Step();
    EXPECT_FALSE(low.ActiveSelf());
    // The hook is static and would make later tests see a low quality device.
    AppQuality::ResetForTests();
}

TEST(ExtendTransformTest, DeepFindPrefersTheDirectLookupAndResetClearsPlacement) {
    Engine::HeadlessRunner runner{
        Engine::HostOptions{{}, std::filesystem::temp_directory_path() / "velmor-runtime", {}}};
    Engine::SceneObject& root = runner.GetHost().CreateObject("root");
    Engine::SceneObject& deep = root.CreateChild("a").CreateChild("hand");
    // The direct child is created after the branch that holds the deeper hand. A plain depth-first
    // walk would meet the deeper one first, so this order proves that direct children are
    // preferred.
    Engine::SceneObject& direct = root.CreateChild("hand");
    EXPECT_EQ(ExtendTransform::DeepFind(root.GetTransform(), "hand"), &direct.GetTransform());
    // Child 0 is a, the first one created, so the search now starts below the root and finds the
    // other hand.
    EXPECT_EQ(ExtendTransform::DeepFind(root.GetTransform().GetChild(0), "hand"), &deep.GetTransform());
    EXPECT_EQ(ExtendTransform::DeepFind(root.GetTransform(), "none"), nullptr);
    deep.GetTransform().LocalPosition = {1, 2, 3};
    deep.GetTransform().LocalScale = {2, 2, 2};
    ExtendTransform::Reset(deep.GetTransform());
    EXPECT_EQ(deep.GetTransform().LocalPosition, Engine::Vector3::Zero());
    EXPECT_EQ(deep.GetTransform().LocalScale, Engine::Vector3::One());
    ExtendSceneObject::SetLayerRecursively(root, 8);
    EXPECT_EQ(deep.Layer, 8);
}

}  // namespace
}  // namespace Velmor
