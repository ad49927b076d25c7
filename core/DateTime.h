#pragma once

#include <compare>
#include <cstdint>

namespace Velmor {

// A point in time as 100-nanosecond ticks since 0001-01-01 00:00, the form the tagged
// records store. The kind says how the ticks are meant; stored values carry no kind and
// every stored time in this system is UTC.
struct DateTime {
    enum class Kind { Unspecified, Utc, Local };

    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

    std::int64_t Ticks = 0;
    Kind kind = Kind::Unspecified;

    constexpr DateTime() = default;
    constexpr explicit DateTime(std::int64_t ticks, Kind kind = Kind::Unspecified)
        : Ticks(ticks), kind(kind) {}

    static constexpr DateTime FromUnixMilliseconds(std::int64_t ms) {
        return DateTime(UnixEpochTicks + ms * TicksPerMillisecond, Kind::Utc);
    }
    constexpr std::int64_t ToUnixMilliseconds() const {
        return (Ticks - UnixEpochTicks) / TicksPerMillisecond;
    }

    // Ordering and equality look at the ticks only, as the kind is not stored.
    constexpr bool operator==(const DateTime& o) const { return Ticks == o.Ticks; }
    constexpr auto operator<=>(const DateTime& o) const { return Ticks <=> o.Ticks; }
};

}  // namespace Velmor
