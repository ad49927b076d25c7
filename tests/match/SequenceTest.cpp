#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "match/packets/Acknowledgements.h"
#include "match/sequences/ReceiverSequence.h"
#include "match/sequences/SenderSequence.h"
#include "tests/support/SettableClock.h"

using namespace Velmor;
using namespace Velmor::Networking;

namespace {

std::vector<std::int32_t> Due(const SenderSequence<std::int32_t>& window, double time,
                              std::int32_t max = 100) {
    std::vector<std::int32_t> items(static_cast<std::size_t>(max));
    items.resize(static_cast<std::size_t>(window.LoadMostRelevantItems(time, items)));
    return items;
}

SenderSequence<std::int32_t> Filled(std::int32_t size, std::int32_t count) {
    SenderSequence<std::int32_t> window(size);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t n = window.MoveNext();
        window.Add(n, n);
    }
    return window;
}

TEST(Sequence, NothingIsPresentUntilAdded) {
    Sequence<std::int32_t> ring(4);
    for (std::int32_t n : {-1, 0, 1, 3, 4, 8}) {
        EXPECT_FALSE(ring.HasItem(n)) << n;
    }
    EXPECT_EQ(ring.MoveNext(), 0);
    EXPECT_EQ(ring.MoveNext(), 1);
    ring.Add(70, 0);
    EXPECT_TRUE(ring.HasItem(0));
    EXPECT_FALSE(ring.HasItem(4));
    EXPECT_EQ(ring.Get(0), 70);
    // A newer number in the same slot makes the older one absent.
    ring.Add(74, 4);
    EXPECT_FALSE(ring.HasItem(0));
    EXPECT_EQ(ring.Get(0), 0);
    EXPECT_EQ(ring.Get(4), 74);
}

// Acknowledgements in any order; the oldest unacknowledged number moves only over a run of
// acknowledged ones, and everything else stays due.
TEST(SenderSequence, FirstUnAckedMovesOnlyOverConsecutiveAcks) {
    Testing::SettableClock clock;
    Testing::ScopedClock installed(clock);
    auto window = Filled(16, 8);
    std::vector<std::int32_t> raised;
    window.OnAck = [&](const std::int32_t& item) { raised.push_back(item); };

    struct Step {
        std::int32_t ack;
        std::int32_t firstUnAcked;
        std::vector<std::int32_t> due;
    };
    const std::vector<Step> steps{
        {2, 0, {0, 1, 3, 4, 5, 6, 7}},
        {0, 1, {1, 3, 4, 5, 6, 7}},
        {1, 3, {3, 4, 5, 6, 7}},
        {1, 3, {3, 4, 5, 6, 7}},   // again: nothing changes
        {12, 3, {3, 4, 5, 6, 7}},  // never added
        {-1, 3, {3, 4, 5, 6, 7}},
        {7, 3, {3, 4, 5, 6}},
        {4, 3, {3, 5, 6}},
        {5, 3, {3, 6}},
        {6, 3, {3}},
        {3, 8, {}},
    };
    for (const Step& step : steps) {
        window.Ack(step.ack);
        EXPECT_EQ(window.FirstUnAcked(), step.firstUnAcked) << "after ack " << step.ack;
        EXPECT_EQ(Due(window, 1.0), step.due) << "after ack " << step.ack;
    }
    EXPECT_EQ(raised, (std::vector<std::int32_t>{2, 0, 1, 7, 4, 5, 6, 3}));
    EXPECT_EQ(window.CountUnackedItems(1.0), 0);

    // A message added after all were acknowledged is due at once.
    const std::int32_t n = window.MoveNext();
    window.Add(n, n);
    EXPECT_EQ(Due(window, 1.0), std::vector<std::int32_t>{8});
}

TEST(SenderSequence, SentItemsAreDueAgainOnlyAfterTheGap) {
    Testing::SettableClock clock(5000);
    Testing::ScopedClock installed(clock);
    auto window = Filled(16, 3);
    window.Send(0);
    window.Send(1);
    EXPECT_EQ(window.Sent(0).SentTime, 5000.0);
    EXPECT_FALSE(window.Sent(0).Acked);
    // Never sent is always due; sent is due once `time` ms have passed.
    EXPECT_EQ(Due(window, 1.0), std::vector<std::int32_t>{2});
    clock.Advance(1);
    EXPECT_EQ(Due(window, 1.0), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(Due(window, 50.0), std::vector<std::int32_t>{2});

    clock.Advance(10);
    window.Ack(1);
    EXPECT_EQ(window.Sent(1).AckedTime, 5011.0);
    // Adding again clears what the slot knew.
    window.Add(1, 1);
    EXPECT_FALSE(window.Sent(1).Acked);
    EXPECT_EQ(window.Sent(1).SentTime, 0.0);
}

TEST(SenderSequence, SeventyPendingSendTheFiftyOldest) {
    const auto window = Filled(1024, 70);
    std::vector<std::int32_t> oldest(50);
    EXPECT_EQ(window.LoadMostRelevantItems(1.0, oldest), 50);
    for (std::int32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(oldest[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(window.CountUnackedItems(1.0), 70);
    EXPECT_EQ(Filled(1024, 150).CountUnackedItems(1.0), 100);
}

// Reusing the slot of an unacknowledged item would end the walk there for good: the window
// says so before it happens.
TEST(SenderSequence, KnowsWhenTheNextNumberWouldOverwriteAnUnackedItem) {
    auto window = Filled(8, 7);
    EXPECT_FALSE(window.NextOverwritesUnacked());
    window.Add(7, window.MoveNext());
    EXPECT_TRUE(window.NextOverwritesUnacked());
    window.Ack(3);
    EXPECT_TRUE(window.NextOverwritesUnacked());
    window.Ack(0);
    EXPECT_FALSE(window.NextOverwritesUnacked());

    // What happens when the warning is ignored: the walk stops at the reused slot.
    auto overwritten = Filled(8, 9);
    EXPECT_TRUE(Due(overwritten, 1.0).empty());
}

TEST(ReceiverSequence, AcknowledgesWhatArrivedAndHandsItOutInOrder) {
    ReceiverSequence<std::int32_t> received(64);
    EXPECT_EQ(received.LastAcked, -1);
    EXPECT_FALSE(received.HasNext());
    for (std::int32_t n : {0, 2, 3}) {
        received.Add(100 + n, n);
    }
    EXPECT_EQ(received.LastAcked, 3);
    EXPECT_EQ(received.AckBits(), 0b101);
    EXPECT_EQ(received.Fetch(), 100);
    EXPECT_FALSE(received.Fetch());
    received.Add(101, 1);
    EXPECT_EQ(received.LastAcked, 3);
    EXPECT_EQ(received.AckBits(), 0b111);
    EXPECT_EQ(received.Fetch(), 101);
    EXPECT_EQ(received.Fetch(), 102);
    EXPECT_EQ(received.Fetch(), 103);
    EXPECT_FALSE(received.HasNext());
}

// What a receiver acknowledges and what the sender reads from it are the two halves of one
// rule: the newest number and the 32 before it, exactly those that arrived.
TEST(ReceiverSequence, AckBitsNameExactlyTheArrivedPacketsOfTheLast33) {
    std::mt19937 random(11);
    for (int round = 0; round < 50; ++round) {
        ReceiverSequence<std::int32_t> received(1024);
        std::set<std::int32_t> arrived;
        for (std::int32_t n = 0; n < 200; ++n) {
            if (random() % 3 != 0) {
                received.Add(n, n);
                arrived.insert(n);
            }
        }
        std::set<std::int32_t> acknowledged;
        ForEachAcknowledged(received.LastAcked, received.AckBits(),
                            [&](std::int32_t n) { acknowledged.insert(n); });
        std::set<std::int32_t> expected;
        for (std::int32_t n : arrived) {
            if (n >= received.LastAcked - 32) {
                expected.insert(n);
            }
        }
        ASSERT_EQ(acknowledged, expected) << "round " << round;
    }
}

}  // namespace
