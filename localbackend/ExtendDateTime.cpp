/*
 * Converts tick counts to the text the database stores and back, and shifts times without leaving
 * the calendar. Writing splits the ticks into whole days and the rest of the day, turns the days
 * into a calendar date by integer arithmetic and prints both. Reading leaves the parsing to
 * ParseIsoDateTime and then sets the kind.
 */
#include "localbackend/ExtendDateTime.h"

#include <algorithm>
#include <cstdio>

#include "core/IsoDateTime.h"

namespace Velmor {
namespace {

constexpr std::int64_t TicksPerDay = 86'400 * DateTime::TicksPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t DaysToUnixEpoch = 719'162;

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// The proleptic Gregorian date of a count of days since 1970-01-01 (H. Hinnant's civil_from_days).
CivilDate CivilFromDays(std::int64_t z) {
    // Day 0 becomes 0000-03-01, so the leap day falls at the end of the counted year. For
    // 1970-01-01, z is 719468, which gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence
    // month 1, day 1 of 1969 + 1.
    z += 719'468;
    // Integer division truncates toward zero, so a negative z is first lowered to make the era
    // round down.
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const auto doe = static_cast<unsigned>(z - era * 146'097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {m <= 2 ? y + 1 : y, m, d};
}

}  // namespace

std::string ExtendDateTime::DateTimeSQLite(DateTime time) {
    // A negative count is written as the first moment, 0001-01-01 00:00:00.000.
    const std::int64_t ticks = time.Ticks < 0 ? 0 : time.Ticks;
    const std::int64_t days = ticks / TicksPerDay;
    const std::int64_t ofDay = ticks % TicksPerDay;
    const CivilDate date = CivilFromDays(days - DaysToUnixEpoch);
    const std::int64_t milliseconds = ofDay / DateTime::TicksPerMillisecond;
    char text[96];
    std::snprintf(
        text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld.%03lld", static_cast<long long>(date.year),
        date.month, date.day, static_cast<long long>(milliseconds / 3'600'000),
        static_cast<long long>(milliseconds / 60'000 % 60), static_cast<long long>(milliseconds / 1000 % 60),
        static_cast<long long>(milliseconds % 1000));
    return text;
}

std::optional<DateTime> ExtendDateTime::FromSQLite(std::string_view text) {
    bool hasZone = false;
    auto time = ParseIsoDateTime(text, hasZone);
    if (time) {
        // The kind is Utc whatever the parser found in the text; hasZone is not consulted.
        time->kind = DateTime::Kind::Utc;
    }
    return time;
}

DateTime ExtendDateTime::AddSeconds(DateTime time, std::int64_t seconds) {
    // Seconds beyond the calendar's span saturate before they can overflow the ticks.
    constexpr std::int64_t span = DateTime::MaxTicks / DateTime::TicksPerSecond + 1;
    // A full span is longer than the calendar, so from either end it passes the other, and the
    // clamp below then lands on 0 or MaxTicks.
    const std::int64_t moved = time.Ticks + std::clamp(seconds, -span, span) * DateTime::TicksPerSecond;
    return DateTime(std::clamp<std::int64_t>(moved, 0, DateTime::MaxTicks), time.kind);
}

}  // namespace Velmor
