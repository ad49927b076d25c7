#include "simulation/timeline/ActionData.h"

#include <algorithm>

namespace Velmor {

ActionData::ActionData() {
    ReserveBuffers();
}

// The sample buffers are per timeline: a copy gets fresh ones instead of sharing state.
ActionData::ActionData(const ActionData& other)
    : Length(other.Length),
      AnimatorTrack(other.AnimatorTrack),
      PlayerTrack(other.PlayerTrack),
      LeftHitboxActiveTrack(other.LeftHitboxActiveTrack),
      RightHitboxActiveTrack(other.RightHitboxActiveTrack),
      Hitbox1ActiveTrack(other.Hitbox1ActiveTrack),
      Hitbox2ActiveTrack(other.Hitbox2ActiveTrack),
      InterruptibleTrack(other.InterruptibleTrack),
      HurtboxTrack(other.HurtboxTrack),
      LeftHandTrack(other.LeftHandTrack),
      RightHandTrack(other.RightHandTrack),
      Hitbox1Track(other.Hitbox1Track),
      Hitbox2Track(other.Hitbox2Track),
      EventTrack(other.EventTrack),
      EmissionTrack(other.EmissionTrack),
      AttackData(other.AttackData),
      EffectGroups(other.EffectGroups) {
    ReserveBuffers();
}

ActionData& ActionData::operator=(const ActionData& other) {
    if (this != &other) {
        ActionData copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void ActionData::ReserveBuffers() {
    sample = Velmor::StateAtTick{};
    sample.Events.reserve(TrackData<EventData>::BufferCapacity);
    sample.Emissions.reserve(TrackData<EmissionData>::BufferCapacity);
    sample.EffectGroups.reserve(std::max<std::size_t>(10, EffectGroups.size()));
}

const Velmor::StateAtTick& ActionData::StateAtTick(std::int32_t tick) {
    sample.EffectGroups.clear();
    for (const EffectGroupData& group : EffectGroups) {
        sample.EffectGroups.push_back(group.StateAtTick(tick));
    }
    sample.AnimatorState = AnimatorTrack.StateAtTick(tick);
    sample.LeftHitboxActive = LeftHitboxActiveTrack.StateAtTick(tick);
    sample.RightHitboxActive = RightHitboxActiveTrack.StateAtTick(tick);
    sample.Interruptible = InterruptibleTrack.StateAtTick(tick);
    sample.Hitbox1Active = Hitbox1ActiveTrack.StateAtTick(tick);
    sample.Hitbox2Active = Hitbox2ActiveTrack.StateAtTick(tick);
    sample.HurtboxTransform = HurtboxTrack.StateAtTick(tick);
    sample.LeftHandTransform = LeftHandTrack.StateAtTick(tick);
    sample.RightHandTransform = RightHandTrack.StateAtTick(tick);
    sample.Hitbox1Transform = Hitbox1Track.StateAtTick(tick);
    sample.Hitbox2Transform = Hitbox2Track.StateAtTick(tick);
    sample.PlayerTransform = PlayerTrack.StateAtTick(tick);
    EventTrack.TrackData::StateAtTick(tick, false, sample.Events);
    EmissionTrack.TrackData::StateAtTick(tick, false, sample.Emissions);
    return sample;
}

std::int32_t ActionData::FirstActiveTick() const {
    return std::min({Length, GetFirstClipTick(LeftHitboxActiveTrack),
                     GetFirstClipTick(RightHitboxActiveTrack), GetFirstClipTick(Hitbox1ActiveTrack),
                     GetFirstClipTick(Hitbox2ActiveTrack), GetFirstClipTick(EmissionTrack)});
}

}  // namespace Velmor
