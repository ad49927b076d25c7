/*
 * Drives a host from a manual clock that moves before each frame, so the frame sees the new time.
 */
#include "engine/HeadlessRunner.h"

namespace Velmor::Engine {

HostOptions HeadlessRunner::WithClock(HostOptions options, const IClock& clock) {
    options.Clock = &clock;
    return options;
}

// The host keeps a pointer to the clock member, which replaces any clock in the options; the clock
// must stay declared before the host to outlive it.
HeadlessRunner::HeadlessRunner(HostOptions options, double fixedDelta)
    : fixedDelta(fixedDelta), host(WithClock(std::move(options), clock)) {}

void HeadlessRunner::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        clock.Advance(fixedDelta);
        host.Step();
    }
}

// With a budget of 3 it makes up to 3 steps and 4 checks; with 0 it only checks.
bool HeadlessRunner::StepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) {
            return true;
        }
        Step();
    }
    return condition();
}

}  // namespace Velmor::Engine
