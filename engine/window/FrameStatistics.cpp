/*
 * Keeps two parallel lists of frame times in milliseconds and derives percentiles and a frame rate
 * from them. Add feeds both lists together, so they stay equally long; the queries read them
 * without changing them.
 */
#include "engine/window/FrameStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace Velmor::Engine {

void FrameStatistics::Add(double workSeconds, double intervalSeconds) {
    // The test for a positive keep prevents erasing from an empty list.
    if (work.size() == keep && keep > 0) {
        work.erase(work.begin());
        interval.erase(interval.begin());
    }
    work.push_back(workSeconds * 1000.0);
    interval.push_back(intervalSeconds * 1000.0);
}

double FrameStatistics::Percentile(const std::vector<double>& values, double percent) {
    if (values.empty()) {
        return 0.0;
    }
    // Sorting works on a copy, since the stored order is the order of time.
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // The rank is rounded up to a real sample, without interpolation: of four values, the 50th
    // percentile has rank 1.5 and gives the third smallest.
    const double rank = std::clamp(percent, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size() - 1);
    return sorted[static_cast<std::size_t>(std::ceil(rank))];
}

double FrameStatistics::FramesPerSecond() const {
    // The first interval runs from before the first frame; it says nothing of the pace.
    if (interval.size() < 2) {
        return 0.0;
    }
    // Intervals of 100, 16, 16 and 18 ms sum to 50 without the first, so three frames give 60 per
    // second.
    const double total = std::accumulate(interval.begin() + 1, interval.end(), 0.0);
    return total > 0.0 ? static_cast<double>(interval.size() - 1) * 1000.0 / total : 0.0;
}

std::string FrameStatistics::Summary() const {
    char line[256];
    std::snprintf(line, sizeof(line),
                  "%zu frames, %.1f frames/s; frame work p50 %.2f ms, p99 %.2f ms, max %.2f ms; frame "
                  "interval p99 %.2f ms",
                  Frames(), FramesPerSecond(), WorkPercentile(50), WorkPercentile(99), WorkPercentile(100),
                  IntervalPercentile(99));
    return line;
}

}  // namespace Velmor::Engine
