/*
 * Tests how an action timeline is sampled at a tick and how its first hurting tick is found. Small
 * builders make clips, and Timeline combines them into one action whose tracks overlap on purpose.
 * A clip covers its In tick but not its Out tick, and where a track yields a single clip, list
 * order decides. Results go into a StateAtTick buffer owned by the caller, which a new sample
 * overwrites.
 */
#include <gtest/gtest.h>

#include "simulation/timeline/ActionData.h"

namespace Velmor {
namespace {

AnimatorClipData AnimClip(int in, int out, const char* name) {
    AnimatorClipData clip;
    clip.In = in;
    clip.Out = out;
    clip.AnimationName = name;
    clip.Clip = name;
    return clip;
}

TransformClipData MoveClip(int in, int out, float x) {
    TransformClipData clip;
    clip.In = in;
    clip.Out = out;
    clip.Transform.Position = btVector3(x, 0.0f, 0.0f);
    return clip;
}

ClipData Span(int in, int out) {
    return ClipData{in, out};
}

// Samples into a new buffer and returns it, for tests where reuse does not matter.
StateAtTick Sample(const ActionData& action, int tick) {
    StateAtTick out;
    action.StateAtTick(tick, out);
    return out;
}

ActionData Timeline() {
    ActionData action;
    action.Length = 30;
    // C covers ticks 5 to 29 but is listed last, so A and B hide it until tick 20.
    action.AnimatorTrack.Clips = {AnimClip(0, 10, "A"), AnimClip(10, 20, "B"), AnimClip(5, 30, "C")};
    // Listed first but starting later: list order decides, not In.
    action.HurtboxTrack.Clips = {MoveClip(8, 12, 2.0f), MoveClip(0, 20, 1.0f)};
    action.RightHitboxActiveTrack.Clips = {Span(10, 20)};
    action.InterruptibleTrack.Clips = {Span(25, 30)};
    EventData hit;
    hit.In = 12;
    hit.Out = 14;
    hit.PlayerEventName = PlayerEventName::Hit;
    // The copy keeps the Out of 14, so shield covers tick 13 alone while hit covers 12 and 13.
    EventData shield = hit;
    shield.In = 13;
    shield.PlayerEventName = PlayerEventName::Shield;
    action.EventTrack.Clips = {hit, shield};
    EffectGroupData trail;
    trail.Name = "Trail";
    trail.EffectTrackData.Clips = {Span(10, 20)};
    action.EffectGroups.push_back(trail);
    return action;
}

TEST(ActionDataTest, SamplesEveryTrackAtTheTick) {
    struct Case {
        int tick;
        const char* clip;
        int clipTick;
        float hurtboxX;
        bool rightActive;
        bool interruptible;
        std::size_t events;
        int effectTick;
    };
    // Clip ticks count from In: at tick 20 clip C gives 20 - 5 = 15. The hurtbox is at 2 for ticks
    // 8 to 11, then back at 1 until tick 19, and 0 once nothing covers it.
    const Case cases[] = {
        {0, "A", 0, 1.0f, false, false, 0, -1},  {9, "A", 9, 2.0f, false, false, 0, -1},
        {10, "B", 0, 2.0f, true, false, 0, 0},   {13, "B", 3, 1.0f, true, false, 2, 3},
        {19, "B", 9, 1.0f, true, false, 0, 9},   {20, "C", 15, 0.0f, false, false, 0, -1},
        {29, "C", 24, 0.0f, false, true, 0, -1},
    };
    const ActionData action = Timeline();
    // One buffer for every sample: each refills it completely.
    StateAtTick s;
    s.Reserve();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        action.StateAtTick(c.tick, s);
        ASSERT_NE(s.AnimatorState.Clip, nullptr);
        EXPECT_EQ(s.AnimatorState.Clip->AnimationName, c.clip);
        EXPECT_EQ(s.AnimatorState.Tick, c.clipTick);
        EXPECT_EQ(s.HurtboxTransform.Position.x(), c.hurtboxX);
        EXPECT_EQ(s.RightHitboxActive, c.rightActive);
        EXPECT_FALSE(s.LeftHitboxActive);
        EXPECT_EQ(s.Interruptible, c.interruptible);
        EXPECT_EQ(s.Events.size(), c.events);
        // The effect group is listed even while its clip is inactive, and a tick of -1 marks that
        // state.
        ASSERT_EQ(s.EffectGroups.size(), 1u);
        EXPECT_EQ(s.EffectGroups[0].Name, "Trail");
        EXPECT_EQ(s.EffectGroups[0].Tick, c.effectTick);
    }
}

TEST(ActionDataTest, UncoveredTransformIsTheDefault) {
    // Both hurtbox clips have ended by tick 25, so the default transform is used, with a scale of
    // 1 and not 0.
    const StateAtTick s = Sample(Timeline(), 25);
    EXPECT_EQ(s.HurtboxTransform, Transform::Default());
    EXPECT_EQ(s.HurtboxTransform.Scale, btVector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(s.PlayerTransform, Transform::Default());
}

TEST(ActionDataTest, TickWithoutAnimatorClipFailsWithNoClip) {
    const ActionData action = Timeline();
    StateAtTick out;
    // The last clip ends at 30, so 29 is the last valid tick. Unlike a transform, a missing
    // animator clip has no default and throws.
    for (int tick : {-1, 30, 1000}) {
        try {
            action.StateAtTick(tick, out);
            ADD_FAILURE() << tick;
        } catch (const TimelineError& e) {
            EXPECT_STREQ(e.what(), "No clip");
        }
    }
    ActionData empty;
    EXPECT_THROW(empty.StateAtTick(0, out), TimelineError);
}

TEST(ActionDataTest, EventsListAllCoveringClipsInListOrder) {
    const StateAtTick s = Sample(Timeline(), 13);
    ASSERT_EQ(s.Events.size(), 2u);
    EXPECT_EQ(s.Events[0].PlayerEventName, PlayerEventName::Hit);
    EXPECT_EQ(s.Events[1].PlayerEventName, PlayerEventName::Shield);
    // At tick 12 shield has not started, which leaves hit alone.
    EXPECT_EQ(Sample(Timeline(), 12).Events.size(), 1u);
}

TEST(ActionDataTest, EachCallerSamplesIntoItsOwnReusedBuffer) {
    const ActionData shared = Timeline();
    StateAtTick first;
    StateAtTick second;
    first.Reserve();
    second.Reserve();
    // The address is taken after Reserve, so it stays the same only if later samples fit the
    // reserved space.
    const auto* eventsBuffer = first.Events.data();
    shared.StateAtTick(13, first);
    // Another caller sampling the same timeline leaves the first buffer alone.
    shared.StateAtTick(5, second);
    EXPECT_EQ(first.Events.size(), 2u);
    EXPECT_TRUE(second.Events.empty());
    // The next sample refills the same storage instead of allocating.
    shared.StateAtTick(12, first);
    ASSERT_EQ(first.Events.size(), 1u);
    EXPECT_EQ(first.Events.data(), eventsBuffer);
}

TEST(ActionDataTest, FirstActiveTickTakesFirstListedClipOfEachHurtingTrack) {
    ActionData action;
    action.Length = 40;
    // Without a hurting clip the full length, 40, is returned.
    EXPECT_EQ(action.FirstActiveTick(), 40);
    action.LeftHitboxActiveTrack.Clips = {Span(20, 25), Span(5, 8)};
    // The clip at 5 starts earlier but is listed second, so it is not considered.
    EXPECT_EQ(action.FirstActiveTick(), 20);
    EmissionData rocket;
    rocket.In = 14;
    rocket.Out = 15;
    action.EmissionTrack.Clips = {rocket};
    // Across tracks the smallest start counts, so 14 from the emission beats 20. The interruptible
    // track is left out, and the later hitbox start at 60 changes nothing.
    EXPECT_EQ(action.FirstActiveTick(), 14);
    action.InterruptibleTrack.Clips = {Span(1, 2)};
    EXPECT_EQ(action.FirstActiveTick(), 14);
    action.Hitbox2ActiveTrack.Clips = {Span(60, 61)};
    EXPECT_EQ(action.FirstActiveTick(), 14);
}

TEST(ActionDataTest, GenericTrackSampleStopsAtFirstWhenAsked) {
    TrackData<ClipData> track;
    track.Clips = {Span(0, 5), Span(2, 8), Span(3, 4)};
    // The old entry must be gone after the first sample, which proves that the list is cleared
    // before it is filled.
    std::vector<ClipData> out{Span(99, 100)};
    track.StateAtTick(3, false, out);
    EXPECT_EQ(out.size(), 3u);
    // Clips 0 to 5, 2 to 8 and 3 to 4 cover tick 3, and the true flag keeps just the first listed.
    track.StateAtTick(3, true, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Out, 5);
    // Tick 8 equals the Out of the longest clip and is therefore outside it.
    track.StateAtTick(8, false, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace Velmor
