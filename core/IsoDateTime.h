#pragma once

#include <optional>
#include <string_view>

#include "core/DateTime.h"

namespace Velmor {

// Parses an ISO 8601 date-time text ("2023-05-01T10:20:30.5Z", "2023-05-01 10:20:30",
// "2023-05-01T10:20:30+02:00", "2023-05-01"), blanks around it allowed; none when it is not one.
// A text with a zone gives UTC ticks and sets hasZone.
std::optional<DateTime> ParseIsoDateTime(std::string_view text, bool& hasZone);

}  // namespace Velmor
