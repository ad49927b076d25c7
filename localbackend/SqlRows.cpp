/*
 * Gives access by row and column name to a result kept as one flat list of values. SqlRows cuts
 * the list into rows by the number of columns, and SqlRow finds a column's position by name and
 * converts the value there. The typed readers share Value for the lookup and Bad for raising
 * BadRowError, so a failure names its column.
 */
#include "localbackend/SqlRows.h"

#include <cmath>
#include <limits>

namespace Velmor {
namespace {

// Only A to Z are folded, independent of the locale; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Lets a default-constructed SqlRows return a reference that stays valid.
const std::vector<std::string>& NoColumns() {
    static const std::vector<std::string> none;
    return none;
}

// Being noreturn, it can end a reader that has no value to return.
[[noreturn]] void Bad(std::string_view column, std::string_view what) {
    throw BadRowError("column " + std::string(column) + ": " + std::string(what));
}

}  // namespace

SqlRows::SqlRows(std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values)
    : columns(std::move(columns)), values(std::move(values)) {}

std::size_t SqlRows::size() const {
    // No columns means no rows, which also avoids dividing by zero. Twelve values under four
    // columns are three rows.
    return columns && !columns->empty() ? values.size() / columns->size() : 0;
}

SqlRow SqlRows::operator[](std::size_t index) const {
    // The index must be below size(); it is not checked here. With four columns, row 2 starts at
    // value 8.
    return SqlRow(*columns, values.data() + index * columns->size());
}

const std::vector<std::string>& SqlRows::Columns() const {
    return columns ? *columns : NoColumns();
}

SqlRows::Iterator SqlRows::begin() const {
    return Iterator(*this, 0);
}

SqlRows::Iterator SqlRows::end() const {
    return Iterator(*this, size());
}

int SqlRow::IndexOf(std::string_view column) const {
    // The loaders name columns as the schema writes them; other cases are the rare way.
    for (std::size_t i = 0; i < columns->size(); ++i) {
        // The first of two equal names wins. In a SELECT * over a join, "id" is therefore the left
        // table's, which the part and attack loaders rely on.
        if ((*columns)[i] == column) {
            return static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < columns->size(); ++i) {
        if (SameName((*columns)[i], column)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const SqlValue& SqlRow::Value(std::string_view column) const {
    const int index = IndexOf(column);
    if (index < 0) {
        Bad(column, "missing");
    }
    // The reference points into the SqlRows that made this row and ends with it.
    return values[index];
}

bool SqlRow::IsNull(std::string_view column) const {
    return std::holds_alternative<std::monostate>(Value(column));
}

std::int64_t SqlRow::Int64(std::string_view column) const {
    const SqlValue& value = Value(column);
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return *integer;
    }
    // A whole number kept as a real (a REAL column, or arithmetic on one) reads as that number.
    if (const auto* real = std::get_if<double>(&value)) {
        // The bound stays below 2^63, about 9.22e18, so the cast cannot overflow. 3.0 reads as 3,
        // while 2.5 is an error.
        if (std::isfinite(*real) && std::trunc(*real) == *real && std::fabs(*real) < 9.0e18) {
            return static_cast<std::int64_t>(*real);
        }
        Bad(column, "not a whole number");
    }
    // Text is not converted, even when it holds digits.
    Bad(column, std::holds_alternative<std::monostate>(value) ? "null" : "not a number");
}

std::int32_t SqlRow::Int(std::string_view column) const {
    const std::int64_t value = Int64(column);
    // Checked before narrowing, so that a large value is reported and not wrapped.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        Bad(column, "outside the 32-bit range");
    }
    return static_cast<std::int32_t>(value);
}

double SqlRow::Double(std::string_view column) const {
    const SqlValue& value = Value(column);
    if (const auto* real = std::get_if<double>(&value)) {
        return *real;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        // Beyond 2^53 the nearest double is returned.
        return static_cast<double>(*integer);
    }
    Bad(column, std::holds_alternative<std::monostate>(value) ? "null" : "not a number");
}

std::string SqlRow::Text(std::string_view column) const {
    const SqlValue& value = Value(column);
    // A blob reads as text too, because both are kept as strings.
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    Bad(column, std::holds_alternative<std::monostate>(value) ? "null" : "not a text");
}

std::optional<std::string> SqlRow::OptionalText(std::string_view column) const {
    // Only a null gives none; a missing column still throws, so callers test HasColumn first where
    // a column may be absent.
    if (IsNull(column)) {
        return std::nullopt;
    }
    return Text(column);
}

std::optional<std::int32_t> SqlRow::OptionalInt(std::string_view column) const {
    if (IsNull(column)) {
        return std::nullopt;
    }
    return Int(column);
}

}  // namespace Velmor
