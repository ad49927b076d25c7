#include "localbackend/LocalSession.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <stdexcept>

#include "localbackend/LocalRandom.h"

namespace Velmor {
namespace {

// SQL random(), drawn from the service's generator so that a seeded back end repeats its choices.
void RandomFunction(sqlite3_context* context, int, sqlite3_value**) {
    auto* random = static_cast<LocalRandom*>(sqlite3_user_data(context));
    sqlite3_result_int64(context, random->NextInt64());
}

}  // namespace

LocalConnection::LocalConnection(const std::string& path, LocalRandom& random)
    // Only the main thread uses the connection: SQLite need not lock it for every call.
    : connection(std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX)) {
    connection->createFunction("random", 0, false, &random, &RandomFunction);
    // Write-ahead logging is kept in the file; NORMAL keeps every commit whole across a crash or a
    // power loss, where OFF could leave a damaged file.
    connection->exec("PRAGMA synchronous = NORMAL");
    command = std::make_unique<SqlCommand>(*connection);
}

LocalConnection::~LocalConnection() {
    // The prepared statements go before the connection they belong to.
    command.reset();
}

LocalSession::LocalSession(LocalConnection& connection)
    : command(connection.Command()),
      transaction(std::make_unique<SQLite::Transaction>(connection.Database())) {}

LocalSession::~LocalSession() = default;

void LocalSession::AfterCommit(std::function<void()> action) {
    afterCommit.push_back(std::move(action));
}

void LocalSession::Spoil(std::string why) {
    if (!spoiled) {
        spoiled = std::move(why);
    }
}

std::vector<std::function<void()>> LocalSession::Commit() {
    if (spoiled) {
        throw std::runtime_error("an operation inside this one failed: " + *spoiled);
    }
    transaction->commit();
    return std::move(afterCommit);
}

}  // namespace Velmor
