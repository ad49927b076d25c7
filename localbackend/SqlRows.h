#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Velmor {

// One value of a row or of a statement parameter, as SQLite stores it.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// A named statement parameter ("@userId"); a nullopt text binds NULL.
struct SqlParameter {
    const char* Name;
    SqlValue Value;

    SqlParameter(const char* name, std::int64_t value) : Name(name), Value(value) {}
    SqlParameter(const char* name, std::int32_t value) : Name(name), Value(std::int64_t{value}) {}
    SqlParameter(const char* name, double value) : Name(name), Value(value) {}
    SqlParameter(const char* name, std::string value) : Name(name), Value(std::move(value)) {}
    SqlParameter(const char* name, const char* value) : Name(name), Value(std::string(value)) {}
    SqlParameter(const char* name, std::optional<std::string> value)
        : Name(name), Value(value ? SqlValue(std::move(*value)) : SqlValue()) {}
    SqlParameter(const char* name, std::optional<std::int32_t> value)
        : Name(name), Value(value ? SqlValue(std::int64_t{*value}) : SqlValue()) {}
};

// A row the loaders cannot read: a missing column, a null or mistyped value where the schema has
// none, a name no enumeration member has. The database is broken; the operation fails.
class BadRowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqlRow;

// Every row of one statement, read in full when it ran: the loaders run further statements, and
// delete rows, while they walk an earlier result.
class SqlRows {
public:
    SqlRows() = default;
    SqlRows(std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    SqlRow operator[](std::size_t index) const;
    const std::vector<std::string>& Columns() const;

    class Iterator;
    Iterator begin() const;
    Iterator end() const;

private:
    std::shared_ptr<const std::vector<std::string>> columns;
    std::vector<SqlValue> values;
};

// One row of a result; valid while its SqlRows lives. Reading a column the row does not have, or a
// null where a value is needed, raises BadRowError naming the column.
class SqlRow {
public:
    SqlRow(const std::vector<std::string>& columns, const SqlValue* values)
        : columns(&columns), values(values) {}

    // Column names compare without regard to ASCII case.
    bool HasColumn(std::string_view column) const { return IndexOf(column) >= 0; }
    bool IsNull(std::string_view column) const;
    std::int64_t Int64(std::string_view column) const;
    // An integer outside the int32 range is a broken row.
    std::int32_t Int(std::string_view column) const;
    double Double(std::string_view column) const;
    std::string Text(std::string_view column) const;
    std::optional<std::string> OptionalText(std::string_view column) const;
    std::optional<std::int32_t> OptionalInt(std::string_view column) const;
    bool Bool(std::string_view column) const { return Int64(column) == 1; }

private:
    int IndexOf(std::string_view column) const;
    const SqlValue& Value(std::string_view column) const;

    const std::vector<std::string>* columns;
    const SqlValue* values;
};

class SqlRows::Iterator {
public:
    Iterator(const SqlRows& rows, std::size_t index) : rows(&rows), index(index) {}
    SqlRow operator*() const { return (*rows)[index]; }
    Iterator& operator++() {
        ++index;
        return *this;
    }
    bool operator!=(const Iterator& other) const { return index != other.index; }

private:
    const SqlRows* rows;
    std::size_t index;
};

// DataRecordExtensions::HasColumn: whether the current row has a column of that name, whatever its
// ASCII case.
struct DataRecordExtensions {
    static bool HasColumn(const SqlRow& record, std::string_view columnName) {
        return record.HasColumn(columnName);
    }
};

}  // namespace Velmor
