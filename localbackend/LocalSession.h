#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "localbackend/SqlCommand.h"

namespace SQLite {
class Database;
class Transaction;
}  // namespace SQLite

namespace Velmor {

class LocalRandom;

// The connection and the transaction of one operation of the local back end, and what must wait
// until its work is kept: the player record it installs and the save game it writes take effect only
// once the database has committed, so the two never disagree. Destroyed without Commit, it rolls
// everything back. The connection closes with it.
class LocalSession {
public:
    struct Options {
        bool LogStatements = false;
        SqlCommand::Observer Observer;
        // SQL's random() draws from it; not owned.
        LocalRandom* Random = nullptr;
    };

    // Opens the existing file (never creates one) and begins the transaction; SQLite::Exception when
    // it cannot.
    LocalSession(const std::string& path, Options options);
    LocalSession(const LocalSession&) = delete;
    LocalSession& operator=(const LocalSession&) = delete;
    ~LocalSession();

    SqlCommand& Command() { return *command; }
    // Runs in order after the commit.
    void AfterCommit(std::function<void()> action);
    // An operation that ran inside this one failed: none of the work may be kept.
    void Spoil(std::string why);
    // Commits and hands back the waiting actions, for the caller to run once the connection is
    // closed. Throws (and keeps nothing) when the work was spoiled or the commit failed.
    std::vector<std::function<void()>> Commit();

private:
    std::unique_ptr<SQLite::Database> connection;
    std::unique_ptr<SQLite::Transaction> transaction;
    std::unique_ptr<SqlCommand> command;
    std::vector<std::function<void()>> afterCommit;
    std::optional<std::string> spoiled;
};

}  // namespace Velmor
