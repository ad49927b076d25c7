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

// The local back end's connection to its database file and the statements prepared on it. Opening a
// connection reads the schema and sets up the write-ahead log anew, so the service keeps one for
// its life and lets every operation run its transaction on it.
class LocalConnection {
public:
    // Opens the existing file (never creates one); SQLite::Exception when it cannot. SQL's random()
    // draws from `random`, which must outlive the connection.
    LocalConnection(const std::string& path, LocalRandom& random);
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;
    ~LocalConnection();

    SQLite::Database& Database() { return *connection; }
    SqlCommand& Command() { return *command; }

private:
    std::unique_ptr<SQLite::Database> connection;
    std::unique_ptr<SqlCommand> command;
};

// The transaction of one operation of the local back end, and what must wait until its work is
// kept: the player record it installs and the save game it writes take effect only once the
// database has committed, so the two never disagree. Destroyed without Commit, it rolls everything
// back.
class LocalSession {
public:
    // Begins the transaction; SQLite::Exception when it cannot.
    explicit LocalSession(LocalConnection& connection);
    LocalSession(const LocalSession&) = delete;
    LocalSession& operator=(const LocalSession&) = delete;
    ~LocalSession();

    SqlCommand& Command() { return command; }
    // Runs in order after the commit.
    void AfterCommit(std::function<void()> action);
    // An operation that ran inside this one failed: none of the work may be kept.
    void Spoil(std::string why);
    // Commits and hands back the waiting actions. Throws (and keeps nothing) when the work was
    // spoiled or the commit failed.
    std::vector<std::function<void()>> Commit();

private:
    SqlCommand& command;
    std::unique_ptr<SQLite::Transaction> transaction;
    std::vector<std::function<void()>> afterCommit;
    std::optional<std::string> spoiled;
};

}  // namespace Velmor
