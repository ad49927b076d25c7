/*
 * Runs SQL text with named parameters on one connection and returns the rows as values held in
 * memory. Query and Execute both go through Run, which fetches or prepares the statement, binds,
 * steps to the end, and then resets and unbinds it. Since the statement is idle again when Run
 * returns, a caller may run the same text while still walking the earlier result.
 */
#include "localbackend/SqlCommand.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/Logger.h"

namespace Velmor {

// A statement with its column names, read once and shared with the results it produces, so running
// it again copies no names.
struct SqlCommand::Prepared {
    Prepared(SQLite::Database& connection, const std::string& sql) : statement(connection, sql) {
        auto names = std::make_shared<std::vector<std::string>>();
        const int count = statement.getColumnCount();
        names->reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            names->emplace_back(statement.getColumnName(i));
        }
        columns = std::move(names);
    }

    SQLite::Statement statement;
    std::shared_ptr<const std::vector<std::string>> columns;
};

namespace {

void Bind(SQLite::Statement& statement, const SqlParameter& parameter) {
    const int index = statement.getIndex(parameter.Name);
    // SQLite numbers parameters from 1; 0 means the name was not found.
    if (index == 0) {
        // A name the statement does not have: the statement and its caller disagree.
        throw std::logic_error("The statement has no parameter " + std::string(parameter.Name) + ": " +
                               statement.getQuery());
    }
    std::visit(
        [&](const auto& value) {
            using V = std::decay_t<decltype(value)>;
            // An empty value binds NULL.
            if constexpr (std::is_same_v<V, std::monostate>) {
                statement.bind(index);
            } else {
                statement.bind(index, value);
            }
        },
        parameter.Value);
}

// The type is the one stored in this row, not the column's declared type, so one column may give
// different alternatives from row to row.
SqlValue ColumnValue(const SQLite::Column& column) {
    const int type = column.getType();
    if (type == SQLite::INTEGER) {
        return column.getInt64();
    }
    if (type == SQLite::FLOAT) {
        return column.getDouble();
    }
    // Text and blobs both become a string of the given length, so zero bytes inside survive.
    if (type == SQLite::TEXT || type == SQLite::BLOB) {
        return std::string(static_cast<const char*>(column.getBlob()),
                           static_cast<std::size_t>(column.getBytes()));
    }
    return std::monostate{};
}

}  // namespace

SqlCommand::SqlCommand(SQLite::Database& connection, bool logStatements)
    : connection(connection), logStatements(logStatements) {}

SqlCommand::~SqlCommand() = default;

// The lookup is by exact text, so a difference in spacing makes another statement. When preparing
// throws, nothing has been stored yet and the next call tries again.
SqlCommand::Prepared& SqlCommand::Prepare(std::string_view sql) {
    auto found = statements.find(sql);
    if (found == statements.end()) {
        std::string text(sql);
        auto prepared = std::make_unique<Prepared>(connection, text);
        found = statements.emplace(std::move(text), std::move(prepared)).first;
    }
    return *found->second;
}

SqlRows SqlCommand::Run(std::string_view sql, std::initializer_list<SqlParameter> parameters, bool keepRows) {
    Prepared& prepared = Prepare(sql);
    SQLite::Statement& statement = prepared.statement;
    if (logStatements) {
        // The text only: bound values (tokens among them) stay out of the log.
        Engine::Logger::Log(sql);
    }
    std::vector<SqlValue> values;
    try {
        for (const SqlParameter& parameter : parameters) {
            Bind(statement, parameter);
        }
        // Told after binding, because the expanded text contains the bound values.
        if (observer) {
            observer(statement.getExpandedSQL());
        }
        const int columns = statement.getColumnCount();
        values.reserve(static_cast<std::size_t>(columns) * 4);
        // Stepping goes on to the end even when rows are dropped, so that the statement completes.
        while (statement.executeStep()) {
            if (!keepRows) {
                continue;
            }
            // Values lie row after row without gaps: column c of row r is at r * columns + c.
            for (int i = 0; i < columns; ++i) {
                values.push_back(ColumnValue(statement.getColumn(i)));
            }
        }
    } catch (...) {
        // A plain reset would throw the failed step's error again; tryReset lets the original
        // exception continue.
        statement.tryReset();
        statement.clearBindings();
        throw;
    }
    statement.reset();
    // Bindings survive a reset. Clearing them means a parameter left out of the next call reads as
    // NULL, not as this call's value.
    statement.clearBindings();
    return SqlRows(prepared.columns, std::move(values));
}

SqlRows SqlCommand::Query(std::string_view sql, std::initializer_list<SqlParameter> parameters) {
    return Run(sql, parameters, true);
}

void SqlCommand::Execute(std::string_view sql, std::initializer_list<SqlParameter> parameters) {
    Run(sql, parameters, false);
}

std::int64_t SqlCommand::LastInsertRowId() const {
    // Another insert on the connection replaces this id, so it must be read before one runs.
    return connection.getLastInsertRowid();
}

}  // namespace Velmor
