#pragma once

#include <cstdint>
#include <vector>

#include "records/AttackData.h"
#include "simulation/timeline/TrackData.h"

namespace Velmor {

// Every track of a timeline at one tick, in a buffer the caller owns and reuses: each sample
// refills it. Clip pointers and names point into the sampled timeline.
struct StateAtTick {
    Velmor::AnimatorState AnimatorState;
    bool LeftHitboxActive = false;
    bool RightHitboxActive = false;
    bool Hitbox1Active = false;
    bool Hitbox2Active = false;
    bool Interruptible = false;
    Transform Hitbox1Transform;
    Transform Hitbox2Transform;
    Transform HurtboxTransform;
    Transform LeftHandTransform;
    Transform RightHandTransform;
    std::vector<EventData> Events;
    Transform PlayerTransform;
    std::vector<EmissionData> Emissions;
    std::vector<EffectGroupState> EffectGroups;

    // Room for the lists of any shipped timeline, so sampling into this buffer allocates nothing.
    void Reserve();
};

// The baked tick timeline of one fighter action.
class ActionData {
public:
    std::int32_t Length = 0;
    AnimatorTrackData AnimatorTrack;
    // Root motion relative to where the action started.
    TransformTrackData PlayerTrack;
    ActiveTrackData LeftHitboxActiveTrack;
    ActiveTrackData RightHitboxActiveTrack;
    ActiveTrackData Hitbox1ActiveTrack;
    ActiveTrackData Hitbox2ActiveTrack;
    ActiveTrackData InterruptibleTrack;
    TransformTrackData HurtboxTrack;
    TransformTrackData LeftHandTrack;
    TransformTrackData RightHandTrack;
    TransformTrackData Hitbox1Track;
    TransformTrackData Hitbox2Track;
    EventTrackData EventTrack;
    EmissionTrackData EmissionTrack;
    Velmor::AttackData AttackData;
    std::vector<EffectGroupData> EffectGroups;

    // The tracks, each once, under the names of the content file: visit(name, track, field,
    // volume), with the field of a sample the track fills and whether the track places a hit or
    // hurt volume (which needs a scale and a rotation). Reading, checking and sampling a timeline
    // all walk this list, so a track added here is read, checked and sampled; the effect groups
    // are a list of named tracks beside it.
    template <class Self, class Visit>
    static void ForEachTrack(Self& action, Visit&& visit) {
        using Sample = Velmor::StateAtTick;
        visit("AnimatorTrack", action.AnimatorTrack, &Sample::AnimatorState, false);
        visit("PlayerTrack", action.PlayerTrack, &Sample::PlayerTransform, false);
        visit("LeftHitboxActiveTrack", action.LeftHitboxActiveTrack, &Sample::LeftHitboxActive, false);
        visit("RightHitboxActiveTrack", action.RightHitboxActiveTrack, &Sample::RightHitboxActive, false);
        visit("Hitbox1ActiveTrack", action.Hitbox1ActiveTrack, &Sample::Hitbox1Active, false);
        visit("Hitbox2ActiveTrack", action.Hitbox2ActiveTrack, &Sample::Hitbox2Active, false);
        visit("InterruptibleTrack", action.InterruptibleTrack, &Sample::Interruptible, false);
        visit("HurtboxTrack", action.HurtboxTrack, &Sample::HurtboxTransform, true);
        visit("LeftHandTrack", action.LeftHandTrack, &Sample::LeftHandTransform, true);
        visit("RightHandTrack", action.RightHandTrack, &Sample::RightHandTransform, true);
        visit("Hitbox1Track", action.Hitbox1Track, &Sample::Hitbox1Transform, true);
        visit("Hitbox2Track", action.Hitbox2Track, &Sample::Hitbox2Transform, true);
        visit("EventTrack", action.EventTrack, &Sample::Events, false);
        visit("EmissionTrack", action.EmissionTrack, &Sample::Emissions, false);
    }

    // Writes every track at the tick into `out`. The tick is taken as given (the states clamp
    // it). Throws TimelineError("No clip") when no animator clip covers it, leaving `out` partly
    // filled. Allocates nothing once `out` has grown to fit (see StateAtTick::Reserve).
    void StateAtTick(std::int32_t tick, Velmor::StateAtTick& out) const;

    // The first tick at which the action can hurt: the smallest first-clip tick of the four
    // hit volume tracks and the emission track, or Length.
    std::int32_t FirstActiveTick() const;

    // Length when the track has no clip, else the In of its first clip in list order.
    template <typename Track>
    std::int32_t GetFirstClipTick(const Track& track) const {
        return track.Clips.empty() ? Length : track.Clips.front().In;
    }
};

}  // namespace Velmor
