/*
 * Checks the conversion between milliseconds and ticks at 60 per second, the start flags and the
 * clock's rounding, at values where truncation, single precision or saturation decides the result.
 * ReplayClock supplies the time by hand. A GameTime reads the clock it is pointed at, or the
 * shared instance when none is set, as the last test relies on.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "core/gameplay/Clock.h"
#include "core/gameplay/GameTime.h"

using namespace Velmor;
using namespace Velmor::Gameplay;
using Velmor::Networking::Clock;
using Velmor::Networking::ReplayClock;

namespace {

TEST(GameTime, ExpectedTickTruncatesTowardZero) {
    ReplayClock clock;
    GameTime time(1'000'000);
    time.clock = &clock;
    struct Case {
        std::int64_t msFromStart;
        std::int32_t tick;
    };
    // 17 ms is 1.02 ticks and gives 1, while 16 ms is 0.96 and gives 0. The same holds below zero,
    // so tick 0 spans -16 to 16 ms.
    for (const Case& c : {Case{-18, -1}, Case{-17, -1}, Case{-16, 0}, Case{-1, 0}, Case{0, 0}, Case{16, 0},
                          Case{17, 1}, Case{1000, 60}, Case{60'000, 3600}}) {
        clock._time = 1'000'000 + c.msFromStart;
        EXPECT_EQ(time.ExpectedTick(), c.tick) << c.msFromStart;
    }
    time.CurrentTick = 50;
    clock._time = 1'001'000;
    // One second after the start the expected tick is 60, and 60 - 50 = 10.
    EXPECT_EQ(time.TickGap(), 10);
}

TEST(GameTime, StartFlags) {
    ReplayClock clock;
    GameTime time(10'000);
    time.clock = &clock;
    struct Case {
        std::int64_t now;
        bool aboutToStart, hasStarted;
    };
    // Both limits are exclusive: with the start at 10,000, the lead-in of 3,000 ms begins at 7,001
    // and the match at 10,001. AboutToStart stays true once the match has started.
    for (const Case& c : {Case{6'000, false, false}, Case{7'000, false, false}, Case{7'001, true, false},
                          Case{10'000, true, false}, Case{10'001, true, true}}) {
        clock._time = c.now;
        EXPECT_EQ(time.AboutToStart(), c.aboutToStart) << c.now;
        EXPECT_EQ(time.HasStarted(), c.hasStarted) << c.now;
    }
    clock._time = 11'500;
    EXPECT_FLOAT_EQ(time.RunningTime(), 1.5f);
    EXPECT_EQ(time.RunningTimeMs(), 1'500);
}

TEST(GameTime, SinglePrecisionConstants) {
    EXPECT_EQ(GameTime::TimeTick(1.0f), 60);
    // Compared by bits because the value lies one float step below 1, which a tolerant comparison
    // would accept as 1.0f.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(GameTime::TickTime(60)),
              std::bit_cast<std::uint32_t>(0.99999994f));
    EXPECT_NE(GameTime::TickTime(60), 1.0f);
    EXPECT_EQ(GameTime::TimeTick(-0.51f), -30);  // toward zero, not down
    EXPECT_FLOAT_EQ(GameTime::TickTimeInMilliseconds(3), 49.999998f);
    GameTime time;
    EXPECT_EQ(time.CurrentTick, -1);
    time.CurrentTick = 120;
    EXPECT_EQ(time.Time(), GameTime::TickTime(120));
}

// A start time of 0 against the real clock puts the expected tick far beyond int32.
TEST(GameTime, OutOfRangeValuesSaturate) {
    ReplayClock clock;
    clock._time = 1'800'000'000'000;
    GameTime time(0);
    time.clock = &clock;
    // 1.8e12 ms is about 1.08e11 ticks, far above the int32 limit of about 2.1e9. A plain cast of
    // such a value, or of NaN, would be undefined behaviour.
    EXPECT_EQ(time.ExpectedTick(), std::numeric_limits<std::int32_t>::max());
    clock._time = -1'800'000'000'000;
    EXPECT_EQ(time.ExpectedTick(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(GameTime::TimeTick(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(GameTime::TimeTick(std::numeric_limits<float>::infinity()),
              std::numeric_limits<std::int32_t>::max());
}

TEST(Clock, RoundsToNearestMillisecondTiesToEven) {
    struct Case {
        std::int64_t ticks, ms;
    };
    // One millisecond is 10,000 clock ticks. 15,000 is 1.5 ms and 25,000 is 2.5 ms, and both go to
    // the even neighbour 2.
    for (const Case& c : {Case{4'999, 0}, Case{5'000, 0}, Case{5'001, 1}, Case{15'000, 2}, Case{25'000, 2},
                          Case{-15'000, -2}, Case{10'000'000, 1'000}}) {
        EXPECT_EQ(Clock::RoundMilliseconds(c.ticks), c.ms) << c.ticks;
    }
    EXPECT_EQ(Clock::RoundMilliseconds(std::numeric_limits<std::int64_t>::max()), 922337203685477);
}

TEST(Clock, SharedInstanceCanBeReplaced) {
    const std::int64_t before = Clock::Time();
    EXPECT_GT(before, 1'600'000'000'000);  // after 2020
    ReplayClock replay;
    replay._time = 42;
    Clock::SetInstance(&replay);
    EXPECT_EQ(Clock::Time(), 42);
    GameTime time(40);
    EXPECT_EQ(time.RunningTimeMs(), 2);
    // The shared instance points at a local, so it has to be reset before the test returns;
    // passing null brings the real clock back.
    Clock::SetInstance(nullptr);
    EXPECT_GE(Clock::Time(), before);
}

}  // namespace
