#pragma once

#include <cstdint>

#include "engine/Clock.h"

namespace Velmor::Engine {

// Frame time: scaled time for gameplay waits, unclamped real time for real-time waits.
class Time {
public:
    explicit Time(const IClock& clock);

    double DeltaTime() const { return deltaTime; }
    double UnscaledDeltaTime() const { return unscaledDeltaTime; }
    // Scaled seconds since the engine started (advances by DeltaTime every frame).
    double TimeSinceStart() const { return timeSinceStart; }
    // The frames' unscaled deltas summed, each clamped to MaximumDeltaTime.
    double UnscaledTime() const { return unscaledTime; }
    // Unscaled seconds since the engine started as the clock read at the start of this frame,
    // never clamped: real-time waits and time-outs measure it, so a stall or a pause counts in full.
    double RealTime() const { return realTime; }
    // Unscaled seconds read from the clock right now.
    double RealtimeSinceStartup() const;
    double TimeScale() const { return timeScale; }
    void SetTimeScale(double scale);
    int64_t FrameCount() const { return frameCount; }
    // A long stall (a debugger, a slow load) must not make one frame jump far ahead.
    double MaximumDeltaTime = 1.0 / 3.0;

    void BeginFrame();

private:
    const IClock& clock;
    double startSeconds;
    double lastSeconds;
    double deltaTime = 0.0;
    double unscaledDeltaTime = 0.0;
    double timeSinceStart = 0.0;
    double unscaledTime = 0.0;
    double realTime = 0.0;
    double timeScale = 1.0;
    int64_t frameCount = 0;
};

}  // namespace Velmor::Engine
