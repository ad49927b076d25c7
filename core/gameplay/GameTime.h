#pragma once

#include <cstdint>

#include "core/gameplay/Clock.h"

namespace Velmor::Gameplay {

// The match clock: tick 0 begins at startTime on the clock, 60 ticks a second. Every value
// is computed in single precision with the constants exactly as written, as every client
// and the game server must agree on them.
class GameTime {
public:
    static constexpr int TicksPerSecond = 60;
    static constexpr float TimePerTickInMilliseconds = 16.666666f;
    static constexpr float TimePerTickInSeconds = 0.016666666f;

    Networking::Clock* clock;
    std::int64_t startTime = 0;
    // The tick being or last simulated; -1 until the match driver advances it.
    std::int32_t CurrentTick = -1;

    explicit GameTime(std::int64_t startTime = 0)
        : clock(&Networking::Clock::Instance()), startTime(startTime) {}

    float RunningTime() const { return RunningTimeAt(clock->time()); }
    // The same at a clock time read once, so that every value of one frame agrees.
    float RunningTimeAt(std::int64_t time) const { return static_cast<float>(time - startTime) / 1000.0f; }
    std::int64_t RunningTimeMs() const { return clock->time() - startTime; }
    bool AboutToStart() const { return RunningTime() > -3.0f; }
    bool HasStarted() const { return RunningTime() > 0.0f; }
    // The tick the match should have reached by now, truncated toward zero (saturating).
    std::int32_t ExpectedTick() const { return ExpectedTickAt(clock->time()); }
    std::int32_t ExpectedTickAt(std::int64_t time) const;
    std::int32_t TickGap() const { return ExpectedTick() - CurrentTick; }
    float Time() const { return TickTime(CurrentTick); }

    static float TickTime(std::int32_t tick) { return static_cast<float>(tick) * TimePerTickInSeconds; }
    static std::int32_t TimeTick(float seconds);
    static float TickTimeInMilliseconds(std::int32_t tick) {
        return static_cast<float>(tick) * TimePerTickInMilliseconds;
    }

    // A float truncated toward zero into int32; out-of-range values saturate, NaN gives 0.
    static std::int32_t TruncateToInt(float value);
};

}  // namespace Velmor::Gameplay
