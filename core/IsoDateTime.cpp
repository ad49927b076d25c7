/*
 * Reads a date-time text from left to right with one cursor, then checks the calendar ranges and
 * converts the fields to ticks. Each part must match at the cursor, and text left over at the end
 * makes the parse fail.
 */
#include "core/IsoDateTime.h"

#include <algorithm>
#include <cctype>

namespace Velmor {

std::optional<DateTime> ParseIsoDateTime(std::string_view text, bool& hasZone) {
    hasZone = false;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    std::size_t at = 0;
    // Reads exactly the given count of digits. The cursor moves only on success.
    auto number = [&](std::size_t digits, int& out) {
        if (at + digits > text.size()) {
            return false;
        }
        out = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const char c = text[at + i];
            if (c < '0' || c > '9') {
                return false;
            }
            out = out * 10 + (c - '0');
        }
        at += digits;
        return true;
    };
    auto expect = [&](char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    if (!number(4, year) || !expect('-') || !number(2, month) || !expect('-') || !number(2, day)) {
        return std::nullopt;
    }
    // The time part is optional, but once a separator is present, hours and minutes are required;
    // seconds may be left out.
    if (at < text.size() && (text[at] == 'T' || text[at] == 't' || text[at] == ' ')) {
        ++at;
        if (!number(2, hour) || !expect(':') || !number(2, minute)) {
            return std::nullopt;
        }
        if (expect(':')) {
            if (!number(2, second)) {
                return std::nullopt;
            }
            if (expect('.') || expect(',')) {
                std::int64_t scale = 1'000'000;
                std::size_t digits = 0;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                    // Digits after the seventh are consumed but dropped, as a tick is the smallest
                    // unit. ".5" adds 5 * 1,000,000 ticks, half a second.
                    if (digits < 7) {
                        fraction += (text[at] - '0') * scale;
                        scale /= 10;
                    }
                    ++digits;
                    ++at;
                }
                if (digits == 0) {
                    return std::nullopt;
                }
            }
        }
    }
    std::int64_t offsetMinutes = 0;
    if (expect('Z') || expect('z')) {
        hasZone = true;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at] == '-' ? -1 : 1;
        ++at;
        int zh = 0, zm = 0;
        if (!number(2, zh)) {
            return std::nullopt;
        }
        // The result is ignored because the colon is optional: "+02:00", "+0200" and "+02" all
        // give 120 minutes.
        expect(':');
        if (at < text.size() && !number(2, zm)) {
            return std::nullopt;
        }
        if (zh > 14 || zm > 59) {
            return std::nullopt;
        }
        hasZone = true;
        offsetMinutes = sign * (zh * 60 + zm);
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    static constexpr int daysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is checked before it indexes daysIn, so the order of these conditions matters.
    // Hour 24 and second 60 are refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > daysIn[month - 1] + (month == 2 && leap ? 1 : 0) || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    // Days since 0001-01-01 in the proleptic Gregorian calendar.
    const std::int64_t y = year - 1;
    // Whole years before this one plus their leap days: for 2024, y is 2023 and the sum is 738395
    // + 505 - 20 + 5 = 738885.
    std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) {
        days += daysIn[m - 1] + (m == 2 && leap ? 1 : 0);
    }
    days += day - 1;
    std::int64_t ticks = ((days * 24 + hour) * 60 + minute) * 60 * DateTime::TicksPerSecond +
                         second * DateTime::TicksPerSecond + fraction;
    // A zone ahead of UTC is subtracted: 10:20:30+02:00 becomes 08:20:30 UTC.
    ticks -= offsetMinutes * 60 * DateTime::TicksPerSecond;
    // An offset can push a date at either end of the calendar out of range; it is then held at the
    // limit.
    ticks = std::clamp<std::int64_t>(ticks, 0, DateTime::MaxTicks);
    return DateTime(ticks, hasZone ? DateTime::Kind::Utc : DateTime::Kind::Unspecified);
}

}  // namespace Velmor
