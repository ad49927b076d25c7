#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "localbackend/SqlRows.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace Velmor {

// The statements of one operation on its connection. Every value is bound as a named parameter;
// the text of a statement is the program's own (table and column names chosen from fixed lists), so
// nothing from outside changes what a statement does. A statement's text is prepared once per
// connection and reused. A failing statement throws SQLite::Exception.
class SqlCommand {
public:
    // Sees every statement as it runs, with its values written in (benchmarks replay them bare).
    using Observer = std::function<void(const std::string& expandedSql)>;

    explicit SqlCommand(SQLite::Database& connection, bool logStatements = false);
    SqlCommand(const SqlCommand&) = delete;
    SqlCommand& operator=(const SqlCommand&) = delete;
    ~SqlCommand();

    // Runs the statement and returns all its rows.
    SqlRows Query(std::string_view sql, std::initializer_list<SqlParameter> parameters = {});
    void Execute(std::string_view sql, std::initializer_list<SqlParameter> parameters = {});
    // The row id of the last insert on this connection.
    std::int64_t LastInsertRowId() const;

    // Whether each statement's text goes to the log (never its values).
    void SetLogStatements(bool log) { logStatements = log; }
    void SetObserver(Observer statementObserver) { observer = std::move(statementObserver); }

private:
    struct Prepared;
    Prepared& Prepare(std::string_view sql);
    SqlRows Run(std::string_view sql, std::initializer_list<SqlParameter> parameters, bool keepRows);

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    SQLite::Database& connection;
    bool logStatements;
    Observer observer;
    std::unordered_map<std::string, std::unique_ptr<Prepared>, TextHash, std::equal_to<>> statements;
};

}  // namespace Velmor
