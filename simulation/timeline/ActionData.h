#pragma once

#include <cstdint>
#include <vector>

#include "records/AttackData.h"
#include "simulation/timeline/TrackData.h"

namespace Velmor {

// Every track of a timeline at one tick. The three lists are the timeline's own buffers:
// the next sample of the same timeline refills them.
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

    ActionData();
    ActionData(const ActionData& other);
    ActionData& operator=(const ActionData& other);
    ActionData(ActionData&&) noexcept = default;
    ActionData& operator=(ActionData&&) noexcept = default;

    // The tick is taken as given (the states clamp it). Throws TimelineError("No clip") when
    // no animator clip covers it. Allocates nothing once the buffers have grown to fit.
    const Velmor::StateAtTick& StateAtTick(std::int32_t tick);

    // The first tick at which the action can hurt: the smallest first-clip tick of the four
    // hit volume tracks and the emission track, or Length.
    std::int32_t FirstActiveTick() const;

    // Length when the track has no clip, else the In of its first clip in list order.
    template <typename Track>
    std::int32_t GetFirstClipTick(const Track& track) const {
        return track.Clips.empty() ? Length : track.Clips.front().In;
    }

private:
    void ReserveBuffers();

    Velmor::StateAtTick sample;
};

}  // namespace Velmor
