#pragma once

#include <chrono>

namespace Velmor::Engine {

// A monotonic source of seconds; tests inject a ManualClock so nothing depends on wall time.
class IClock {
public:
    virtual ~IClock() = default;
    virtual double Seconds() const = 0;
};

class SteadyClock : public IClock {
public:
    double Seconds() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

class ManualClock : public IClock {
public:
    double Seconds() const override { return now; }
    void Set(double seconds) { now = seconds; }
    void Advance(double seconds) { now += seconds; }

private:
    double now = 0.0;
};

}  // namespace Velmor::Engine
