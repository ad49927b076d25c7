#include "localbackend/LocalSession.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <stdexcept>

#include "localbackend/LocalRandom.h"

namespace Velmor {
namespace {

// SQL random(), drawn from the operation's generator so that a seeded back end repeats its choices.
void RandomFunction(sqlite3_context* context, int, sqlite3_value**) {
    auto* random = static_cast<LocalRandom*>(sqlite3_user_data(context));
    sqlite3_result_int64(context, random->NextInt64());
}

}  // namespace

LocalSession::LocalSession(const std::string& path, Options options)
    : connection(std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE)) {
    if (options.Random != nullptr) {
        connection->createFunction("random", 0, false, options.Random, &RandomFunction);
    }
    // Write-ahead logging is kept in the file; NORMAL keeps every commit whole across a crash or a
    // power loss, where OFF could leave a damaged file.
    connection->exec("PRAGMA synchronous = NORMAL");
    command = std::make_unique<SqlCommand>(*connection, options.LogStatements, std::move(options.Observer));
    transaction = std::make_unique<SQLite::Transaction>(*connection);
}

LocalSession::~LocalSession() {
    command.reset();
    transaction.reset();
}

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
    command.reset();
    transaction->commit();
    return std::move(afterCommit);
}

}  // namespace Velmor
