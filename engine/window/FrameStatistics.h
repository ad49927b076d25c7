#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Velmor::Engine {

// Frame times of a run: the work of each frame (events to presenting, the pacing wait left out) and the
// time between frame starts. Keeps the newest frames only, so a long run stays small.
class FrameStatistics {
public:
    explicit FrameStatistics(std::size_t keep = 36000) : keep(keep) {}

    void Add(double workSeconds, double intervalSeconds);
    std::size_t Frames() const { return work.size(); }
    // Milliseconds at a percentile from 0 to 100, over the kept frames.
    double WorkPercentile(double percent) const { return Percentile(work, percent); }
    double IntervalPercentile(double percent) const { return Percentile(interval, percent); }
    // Frames per second over the kept frames' intervals.
    double FramesPerSecond() const;
    // One line for a log or a terminal.
    std::string Summary() const;

private:
    static double Percentile(const std::vector<double>& values, double percent);

    std::size_t keep;
    std::vector<double> work;
    std::vector<double> interval;
};

}  // namespace Velmor::Engine
