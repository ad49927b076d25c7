#include "simulation/timeline/ActionData.h"

#include <algorithm>

namespace Velmor {

void StateAtTick::Reserve() {
    Events.reserve(TrackData<EventData>::BufferCapacity);
    Emissions.reserve(TrackData<EmissionData>::BufferCapacity);
    EffectGroups.reserve(TrackData<ClipData>::BufferCapacity);
}

void ActionData::StateAtTick(std::int32_t tick, Velmor::StateAtTick& out) const {
    out.EffectGroups.clear();
    for (const EffectGroupData& group : EffectGroups) {
        out.EffectGroups.push_back(group.StateAtTick(tick));
    }
    out.AnimatorState = AnimatorTrack.StateAtTick(tick);
    out.LeftHitboxActive = LeftHitboxActiveTrack.StateAtTick(tick);
    out.RightHitboxActive = RightHitboxActiveTrack.StateAtTick(tick);
    out.Interruptible = InterruptibleTrack.StateAtTick(tick);
    out.Hitbox1Active = Hitbox1ActiveTrack.StateAtTick(tick);
    out.Hitbox2Active = Hitbox2ActiveTrack.StateAtTick(tick);
    out.HurtboxTransform = HurtboxTrack.StateAtTick(tick);
    out.LeftHandTransform = LeftHandTrack.StateAtTick(tick);
    out.RightHandTransform = RightHandTrack.StateAtTick(tick);
    out.Hitbox1Transform = Hitbox1Track.StateAtTick(tick);
    out.Hitbox2Transform = Hitbox2Track.StateAtTick(tick);
    out.PlayerTransform = PlayerTrack.StateAtTick(tick);
    EventTrack.StateAtTick(tick, false, out.Events);
    EmissionTrack.StateAtTick(tick, false, out.Emissions);
}

std::int32_t ActionData::FirstActiveTick() const {
    return std::min({Length, GetFirstClipTick(LeftHitboxActiveTrack),
                     GetFirstClipTick(RightHitboxActiveTrack), GetFirstClipTick(Hitbox1ActiveTrack),
                     GetFirstClipTick(Hitbox2ActiveTrack), GetFirstClipTick(EmissionTrack)});
}

}  // namespace Velmor
