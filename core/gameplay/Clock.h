#pragma once

#include <cstdint>

namespace Velmor::Networking {

// Milliseconds since 1970-01-01 00:00 UTC. One shared instance serves the whole process;
// tests install a clock of their own with SetInstance.
class Clock {
public:
    virtual ~Clock() = default;

    // Whole milliseconds from the epoch to now (UTC), rounded to nearest, ties to even.
    virtual std::int64_t time() const;

    static std::int64_t Time() { return Instance().time(); }
    static Clock& Instance();
    // Replaces the shared clock (nullptr restores the system clock). The caller keeps the
    // clock alive while it is installed.
    static void SetInstance(Clock* clock);

    // Whole milliseconds of a time span given in 100 ns ticks, rounded as time() rounds.
    static std::int64_t RoundMilliseconds(std::int64_t ticks);
};

// A clock whose time is set by its owner (replay playback, bot learning).
class ReplayClock : public Clock {
public:
    std::int64_t _time = 0;
    std::int64_t time() const override { return _time; }
};

}  // namespace Velmor::Networking
