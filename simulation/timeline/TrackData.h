#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/timeline/ClipData.h"

namespace Velmor {

// Sampling a tick that no animator clip covers; the content validator keeps shipped
// timelines free of such gaps.
class TimelineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A list of clips; a sample scans them linearly in list order. Sampling never changes the
// track (content is shared between fighters and battles): lists go into the caller's buffers.
template <typename T>
class TrackData {
public:
    // What a caller's list buffer is reserved to, so a sample allocates nothing.
    static constexpr std::size_t BufferCapacity = 10;

    std::vector<T> Clips;

    // Fills `out` with the clips covering `tick`, in list order; only the first when `first`.
    void StateAtTick(std::int32_t tick, bool first, std::vector<T>& out) const {
        out.clear();
        for (const T& clip : Clips) {
            if (clip.Covers(tick)) {
                out.push_back(clip);
                if (first) {
                    return;
                }
            }
        }
    }

protected:
    // The first covering clip, or nullptr; no copy, no allocation.
    const T* FirstAt(std::int32_t tick) const {
        for (const T& clip : Clips) {
            if (clip.Covers(tick)) {
                return &clip;
            }
        }
        return nullptr;
    }
};

// Clip and Name point into the timeline they were sampled from.
struct AnimatorState {
    const AnimatorClipData* Clip = nullptr;
    // The tick within the clip.
    std::int32_t Tick = 0;
};

struct EffectGroupState {
    std::string_view Name;
    // The tick within the effect's clip, -1 while the effect is not running.
    std::int32_t Tick = -1;
};

class AnimatorTrackData : public TrackData<AnimatorClipData> {
public:
    // Throws TimelineError("No clip") when no clip covers the tick.
    AnimatorState StateAtTick(std::int32_t tick) const {
        const AnimatorClipData* clip = FirstAt(tick);
        if (clip == nullptr) {
            throw TimelineError("No clip");
        }
        return AnimatorState{clip, tick - clip->In};
    }
    using TrackData::StateAtTick;
};

class TransformTrackData : public TrackData<TransformClipData> {
public:
    // The first covering clip's transform, else the default transform; no interpolation.
    Transform StateAtTick(std::int32_t tick) const {
        const TransformClipData* clip = FirstAt(tick);
        return clip != nullptr ? clip->Transform : Transform::Default();
    }
    using TrackData::StateAtTick;
};

class ActiveTrackData : public TrackData<ClipData> {
public:
    bool StateAtTick(std::int32_t tick) const { return FirstAt(tick) != nullptr; }
    using TrackData::StateAtTick;
};

class EventTrackData : public TrackData<EventData> {};

class EmissionTrackData : public TrackData<EmissionData> {};

class EffectTrackData : public TrackData<ClipData> {
public:
    // The tick within the first covering clip, or -1.
    std::int32_t StateAtTick(std::int32_t tick) const {
        const ClipData* clip = FirstAt(tick);
        return clip != nullptr ? tick - clip->In : -1;
    }
    using TrackData::StateAtTick;
};

struct EffectGroupData {
    // The presentation finds its particle system by this name.
    std::string Name;
    Velmor::EffectTrackData EffectTrackData;

    EffectGroupState StateAtTick(std::int32_t tick) const {
        return {Name, EffectTrackData.StateAtTick(tick)};
    }
};

}  // namespace Velmor
