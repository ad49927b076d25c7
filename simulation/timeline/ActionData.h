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
