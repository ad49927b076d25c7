#pragma once

#include <functional>

#include "engine/Clock.h"
#include "engine/Host.h"

namespace Velmor::Engine {

// Runs the engine without a window: every frame advances a manual clock by a fixed delta.
class HeadlessRunner {
public:
    explicit HeadlessRunner(HostOptions options = {}, double fixedDelta = 1.0 / 60.0);

    Host& GetHost() { return host; }
    ManualClock& Clock() { return clock; }
    double FixedDelta() const { return fixedDelta; }

    void Step(int frames = 1);
    // Steps until the condition holds or the frame budget is spent; returns whether it held.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames);

private:
    static HostOptions WithClock(HostOptions options, const IClock& clock);
    ManualClock clock;
    double fixedDelta;
    Host host;
};

}  // namespace Velmor::Engine
