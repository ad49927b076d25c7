/*
 * Passes datagrams through two stages: the faults put what gets through into `leaving`, and Travel
 * empties that list straight to the caller or, with a latency set, into the `inTransit` queue.
 * Only Due takes datagrams out of that queue, so the caller must keep calling it, with times that
 * do not run backwards.
 */
#include "tests/support/FaultyLink.h"

namespace Velmor::Testing {

namespace {
// A datagram held back for reordering goes out at the latest after this, so a quiet link does
// not keep it forever.
constexpr std::chrono::milliseconds MaxHold{30};
}  // namespace

void FaultyLink::Offer(Datagram datagram, Clock::time_point now, std::vector<Datagram>& out) {
    Faults(std::move(datagram), now, leaving);
    Travel(now, out);
}

void FaultyLink::Due(Clock::time_point now, std::vector<Datagram>& out) {
    FaultsDue(now, leaving);
    Travel(now, out);
    while (!inTransit.empty() && inTransit.front().Due <= now) {
        out.push_back(std::move(inTransit.front().Bytes));
        inTransit.pop_front();
    }
}

void FaultyLink::Travel(Clock::time_point now, std::vector<Datagram>& out) {
    for (Datagram& datagram : leaving) {
        if (faults.Latency.count() > 0) {
            inTransit.push_back({now + faults.Latency, std::move(datagram)});
        } else {
            out.push_back(std::move(datagram));
        }
    }
    leaving.clear();
}

void FaultyLink::Faults(Datagram datagram, Clock::time_point now, std::vector<Datagram>& out) {
    if (Roll(faults.Drop)) {
        return;
    }
    const int copies = Roll(faults.Duplicate) ? 2 : 1;
    if (Roll(faults.Delay)) {
        for (int i = 0; i < copies; ++i) {
            // Copied rather than moved, because a second copy may follow.
            delayed.push_back({now + faults.DelayBy, datagram});
        }
        return;
    }
    // At most one datagram is held. While it waits, later ones skip this roll, and the next to
    // pass takes it along behind itself: with A held, offering B gives B, A.
    if (!held && Roll(faults.Reorder)) {
        held = Delayed{now + MaxHold, std::move(datagram)};
        return;
    }
    for (int i = 0; i < copies; ++i) {
        out.push_back(datagram);
    }
    if (held) {
        out.push_back(std::move(held->Bytes));
        held.reset();
    }
}

void FaultyLink::FaultsDue(Clock::time_point now, std::vector<Datagram>& out) {
    while (!delayed.empty() && delayed.front().Due <= now) {
        out.push_back(std::move(delayed.front().Bytes));
        delayed.pop_front();
    }
    if (held && held->Due <= now) {
        out.push_back(std::move(held->Bytes));
        held.reset();
    }
}

}  // namespace Velmor::Testing
