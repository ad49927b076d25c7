#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/DateTime.h"

namespace Velmor {

// The database keeps times as text "yyyy-MM-dd HH:mm:ss.fff", always UTC, so that SQL compares them
// in order as text.
class ExtendDateTime {
public:
    // The time in that form, without any zone conversion; milliseconds truncated.
    static std::string DateTimeSQLite(DateTime time);
    // A stored time read back as UTC; none for a text that is not a time.
    static std::optional<DateTime> FromSQLite(std::string_view text);
    // The time moved by whole seconds (earlier when negative), kept within 0001..9999.
    static DateTime AddSeconds(DateTime time, std::int64_t seconds);
};

}  // namespace Velmor
