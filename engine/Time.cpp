/*
 * Samples the clock in BeginFrame and derives the frame's clamped, scaled and real times from that
 * one reading.
 */
#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace Velmor::Engine {

Time::Time(const IClock& clock) : clock(clock), startSeconds(clock.Seconds()), lastSeconds(startSeconds) {}

double Time::RealtimeSinceStartup() const {
    return clock.Seconds() - startSeconds;
}

void Time::SetTimeScale(double scale) {
    timeScale = std::isfinite(scale) ? std::max(0.0, scale) : 1.0;
}

void Time::BeginFrame() {
    double now = clock.Seconds();
    // With the default limit and scale 0.5, a 2 s stall gives a deltaTime of 1/6, while realTime
    // gains the full 2 s.
    double elapsed = std::clamp(now - lastSeconds, 0.0, MaximumDeltaTime);
    lastSeconds = now;
    realTime = std::max(realTime, now - startSeconds);
    unscaledDeltaTime = elapsed;
    deltaTime = elapsed * timeScale;
    unscaledTime += unscaledDeltaTime;
    timeSinceStart += deltaTime;
    ++frameCount;
}

}  // namespace Velmor::Engine
