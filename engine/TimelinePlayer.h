#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

namespace Velmor::Engine {

struct TimelineClip {
    std::string DisplayName;
    double Start = 0.0;
    double Duration = 0.0;
};

struct TimelineTrack {
    std::string Name;
    std::vector<TimelineClip> Clips;
};

struct Timeline {
    std::vector<TimelineTrack> OutputTracks;
    double Duration = 0.0;
};

// What the timeline helpers and cutscenes need of a timeline player.
class ITimelinePlayer {
public:
    virtual ~ITimelinePlayer() = default;
    virtual const Timeline* GetTimeline() const = 0;
    virtual double GetTime() const = 0;
    virtual void SetTime(double time) = 0;
};

// A headless player: advances its time with scaled frame time while playing.
class TimelinePlayer : public Component, public ITimelinePlayer {
public:
    Timeline Asset;
    bool PlayOnAwake = false;

    const Timeline* GetTimeline() const override { return &Asset; }
    double GetTime() const override { return time; }
    void SetTime(double value) override { time = value; }
    void Play() { playing = true; }
    void Stop() {
        playing = false;
        time = 0.0;
    }
    bool IsPlaying() const { return playing; }

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    double time = 0.0;
    bool playing = false;
};

}  // namespace Velmor::Engine
