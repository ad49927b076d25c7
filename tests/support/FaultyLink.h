#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <vector>

namespace Velmor::Testing {

// Rates (0 to 1) of what the network may do to a datagram on its way.
struct DatagramFaults {
    double Drop = 0.0;
    double Duplicate = 0.0;
    // Held back and delivered after the next datagram.
    double Reorder = 0.0;
    double Delay = 0.0;
    std::chrono::milliseconds DelayBy{40};
    // How long every datagram is on its way, on top of the rest.
    std::chrono::milliseconds Latency{0};
};

// One direction of a lossy network: datagrams offered to it come out dropped, doubled, late or
// out of order, drawn from a seeded generator.
class FaultyLink {
public:
    using Datagram = std::vector<std::uint8_t>;
    using Clock = std::chrono::steady_clock;

    FaultyLink(DatagramFaults faults, std::uint64_t seed) : faults(faults), random(seed) {}

    // Appends to `out` what is delivered now for this datagram.
    void Offer(Datagram datagram, Clock::time_point now, std::vector<Datagram>& out);
    // Appends to `out` the delayed datagrams whose time has come, and one held back too long.
    void Due(Clock::time_point now, std::vector<Datagram>& out);

private:
    // Sends what has come through the faults on its way, for the latency.
    void Travel(Clock::time_point now, std::vector<Datagram>& out);
    void Faults(Datagram datagram, Clock::time_point now, std::vector<Datagram>& out);
    void FaultsDue(Clock::time_point now, std::vector<Datagram>& out);

    bool Roll(double rate) {
        return rate > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(random) < rate;
    }

    struct Delayed {
        Clock::time_point Due;
        Datagram Bytes;
    };

    DatagramFaults faults;
    std::mt19937_64 random;
    std::deque<Delayed> delayed;
    std::optional<Delayed> held;
    // In arrival order: every datagram travels as long.
    std::deque<Delayed> inTransit;
    std::vector<Datagram> leaving;
};

}  // namespace Velmor::Testing
