#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/DateTime.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/SqlRows.h"

namespace Velmor {

// The column's time as ExtendDateTime writes it; BadRowError when it holds no time.
inline DateTime ReadStoredTime(const SqlRow& row, std::string_view column) {
    const std::string text = row.Text(column);
    if (const auto time = ExtendDateTime::FromSQLite(text)) {
        return *time;
    }
    throw BadRowError("column " + std::string(column) + ": \"" + text + "\" is not a time");
}

// None for a null; otherwise as ReadStoredTime.
inline std::optional<DateTime> ReadOptionalStoredTime(const SqlRow& row, std::string_view column) {
    if (row.IsNull(column)) {
        return std::nullopt;
    }
    return ReadStoredTime(row, column);
}

}  // namespace Velmor
