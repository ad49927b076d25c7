/*
 * Samples a timeline at one tick into a reusable buffer and finds the first tick at which it can
 * hurt. StateAtTick walks ForEachTrack, and the type of each target field picks the Fill overload:
 * vectors take the list form.
 */
#include "simulation/timeline/ActionData.h"

#include <algorithm>

namespace Velmor {

void StateAtTick::Reserve() {
    Events.reserve(TrackData<EventData>::BufferCapacity);
    Emissions.reserve(TrackData<EmissionData>::BufferCapacity);
    EffectGroups.reserve(TrackData<ClipData>::BufferCapacity);
}

namespace {

// A track that gives one value at a tick, and one that gives every clip covering it.
template <class Track, class Value>
void Fill(const Track& track, std::int32_t tick, Value& out) {
    out = track.StateAtTick(tick);
}

template <class Track, class Clip>
void Fill(const Track& track, std::int32_t tick, std::vector<Clip>& out) {
    track.StateAtTick(tick, false, out);
}

}  // namespace

void ActionData::StateAtTick(std::int32_t tick, Velmor::StateAtTick& out) const {
    // Clearing keeps the capacity, so a buffer that has grown enough takes the groups without
    // allocating.
    out.EffectGroups.clear();
    for (const EffectGroupData& group : EffectGroups) {
        out.EffectGroups.push_back(group.StateAtTick(tick));
    }
    ForEachTrack(*this,
                 [&](const char*, const auto& track, auto field, bool) { Fill(track, tick, out.*field); });
}

std::int32_t ActionData::FirstActiveTick() const {
    // With Length 40, a hitbox clip at 12 and an emission at 20, the tracks without clips give 40
    // and the result is 12.
    return std::min({Length, GetFirstClipTick(LeftHitboxActiveTrack),
                     GetFirstClipTick(RightHitboxActiveTrack), GetFirstClipTick(Hitbox1ActiveTrack),
                     GetFirstClipTick(Hitbox2ActiveTrack), GetFirstClipTick(EmissionTrack)});
}

}  // namespace Velmor
