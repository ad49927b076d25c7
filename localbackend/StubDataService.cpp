/*
 * Runs a game back end on a local SQLite file: it makes sure a usable database exists, then
 * carries out each operation in a transaction. WakeUp must finish first, because it records the
 * file's location and decides whether the file can be used; until then operations are refused.
 * Operations go through RunInTransaction, which opens the connection on first use, joins a
 * transaction already running, and turns exceptions into an error code on the reply. Actions
 * queued with AfterCommit wait until the outermost transaction has committed, so the player record
 * and the save game don't run ahead of the database.
 */
#include "localbackend/StubDataService.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "backend/AppServices.h"
#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "engine/FileReplace.h"
#include "engine/Host.h"
#include "engine/Logger.h"
#include "engine/Time.h"
#include "localbackend/EconomyTables.h"
#include "localbackend/LocalRandom.h"
#include "localbackend/LocalSession.h"
#include "localbackend/StubDataLoader.h"
#include "records/RecordServices.h"

namespace Velmor {
namespace {

// Operations refused because WakeUp found no usable database.
class NoDatabase : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* RefusedCall = "Este metodo no se deberia estar llamando";
constexpr const char* ProbeQuery = "SELECT * FROM users LIMIT 1";

// Damage: the file is no database, or its schema lacks the table the probe reads. A locked, unreadable
// or read-only file is not damaged and must not be replaced.
bool IsDamage(const SQLite::Exception& error, bool probing) {
    const int code = error.getErrorCode();
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || (probing && code == SQLITE_ERROR);
}

// The database file with the journal files SQLite keeps beside it: a stale journal left next to a fresh
// copy would be applied to it.
void RemoveDatabaseFiles(const std::string& location) {
    // Removal is best effort: a file that isn't there is no error, and other failures are dropped
    // so that the remaining suffixes are still tried. The empty suffix stands for the database
    // itself.
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::remove(location + suffix, ignored);
    }
}

// Default stream formatting keeps six significant digits, so 12.345678 seconds reads "12.3457";
// without a host the text is "0".
std::string SecondsSinceStart() {
    Engine::Host* host = Engine::Host::Current();
    std::ostringstream text;
    text << static_cast<float>(host != nullptr ? host->GetTime().RealtimeSinceStartup() : 0.0);
    return text.str();
}

// Reads a file packaged with the app. The one place the shipped database is read, so that it can move
// to the engine's web requests (file addresses) without touching the provisioning.
std::optional<std::vector<char>> ReadPackagedFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return std::nullopt;
    }
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

StubDataService::StubDataService() : StubDataService(Options{}) {}

// An empty Random gets a LocalRandom, so RunInTransaction can dereference it unchecked when it
// makes the connection. An empty ShippedDatabase path is kept as it is and resolved later, when a
// copy is needed.
StubDataService::StubDataService(Options options)
    : random(options.Random ? std::move(options.Random) : std::make_shared<LocalRandom>()),
      shippedDatabase(std::move(options.ShippedDatabase)),
      battleWaitSeconds(options.BattleWaitSeconds) {}

StubDataService::~StubDataService() = default;

// The factory builds a new service with default options on each call, so instances share no
// session, connection or usable flag.
void StubDataService::Install() {
    StubServerEnvironment::SetServiceFactory([] { return std::make_unique<StubDataService>(); });
    RecordServices::SetCardCounts(std::make_shared<EconomyCardCounts>());
}

// The path is taken by value because it has to outlive the suspension. AdoptHost reads it before
// it is moved into sqlDBLocation.
Engine::Task StubDataService::WakeUp(std::string newHost) {
    // The local back end's host is its database file: no address to check, no request to sign.
    AdoptHost(newHost);
    co_await Engine::NextFrame();
    sqlDBLocation = std::move(newHost);
    co_await SQLiteInit();
}

Engine::Task StubDataService::SQLiteInit() {
    // Waking again starts from nothing: the old connection is closed before the checks below,
    // which may delete or replace the file it has open.
    usable = false;
    connection.reset();
    try {
        // A missing or damaged file makes IsDBCreated return false and leads to a fresh copy. Any
        // other trouble, such as a locked file, throws and skips the copy, so existing player data
        // is not overwritten.
        usable = IsDBCreated(sqlDBLocation) || CopyShippedDatabase();
    } catch (const std::exception& error) {
        // Not damage: the file stays as it is, and this run has no database.
        unusableWhy = "the database " + sqlDBLocation + " cannot be used: " + error.what();
        Engine::Logger::Error("The local back end has no database: " + unusableWhy);
    }
    co_return;
}

bool StubDataService::IsDBCreated(const std::string& location) {
    std::error_code code;
    if (!std::filesystem::exists(location, code)) {
        return false;
    }
    bool probing = false;
    try {
        SetupConnection(location);
        probing = true;
        // Opened without the create flag, so a file that vanished since the check raises an error
        // and no empty database appears. This local connection is closed by unwinding before the
        // handler runs, hence before the files are deleted.
        SQLite::Database connection(location, SQLite::OPEN_READWRITE);
        if (DebugRequests) {
            Engine::Logger::Log(ProbeQuery);
        }
        SQLite::Statement probe(connection, ProbeQuery);
        // Whether a row comes back doesn't matter: an empty users table is still a sound database.
        probe.executeStep();
        return true;
    } catch (const SQLite::Exception& error) {
        if (!IsDamage(error, probing)) {
            throw;
        }
        Engine::Logger::Log(std::string("got currupted database ") + error.what());
    }
    Engine::Logger::Log("Deleting corrupted database");
    RemoveDatabaseFiles(location);
    return false;
}

void StubDataService::SetupConnection(const std::string& location) {
    Engine::Logger::Log("Opening a SQLite connection at " + location);
    SQLite::Database connection(location, SQLite::OPEN_READWRITE);
    SqlCommand command(connection, DebugRequests);
    command.Query("PRAGMA journal_mode = WAL;");
    Engine::Logger::Log("Journal mode " + command.Query("PRAGMA journal_mode")[0].Text("journal_mode"));
    command.Execute("PRAGMA synchronous = NORMAL");
    Engine::Logger::Log("Synchronous " +
                        std::to_string(command.Query("PRAGMA synchronous")[0].Int("synchronous")));
    Engine::Logger::Log("Sqlite version " +
                        command.Query("select sqlite_version();")[0].Text("sqlite_version()"));
}

bool StubDataService::CopyShippedDatabase() {
    Engine::Logger::Log("TIMEDEBUG start copying database from streaming assets " + SecondsSinceStart());
    // A path given in the options wins; otherwise the file is looked up in the host's assets
    // folder, or in a relative "Assets" folder when there is no host.
    std::filesystem::path source = shippedDatabase;
    if (source.empty()) {
        const Engine::Host* host = Engine::Host::Current();
        source = (host != nullptr ? host->AssetsFolder() : std::filesystem::path("Assets")) / FileName;
    }
    std::string error;
    // The whole source is in memory before anything at the destination is removed, so an
    // unreadable source leaves the old files alone.
    const auto bytes = ReadPackagedFile(source, error);
    if (!bytes) {
        Engine::Logger::Error("There was an error copying database " + source.string() + " " + error);
        unusableWhy = "the shipped database " + source.string() + " could not be copied (" + error + ")";
        return false;
    }
    Engine::Logger::Log("TIMEDEBUG end copying database from streaming assets " + SecondsSinceStart());
    RemoveDatabaseFiles(sqlDBLocation);
    // Complete or not at all: a crash mid-copy leaves no half database to open.
    if (!Engine::ReplaceFile(sqlDBLocation, std::string_view(bytes->data(), bytes->size()), error)) {
        Engine::Logger::Error("There was an error copying database " + source.string() + " " + error);
        unusableWhy = "the shipped database could not be written to " + sqlDBLocation + " (" + error + ")";
        return false;
    }
    // A failure here throws to SQLiteInit, which then leaves the service unusable although the
    // copy is on disk.
    SetupConnection(sqlDBLocation);
    return true;
}

// Returns true when the work ran and, for an outermost call, was committed. A nested call returns
// true before anything is committed, since its changes stand or fall with the outer transaction.
// The failure envelope is written only when the result is false.
bool StubDataService::RunInTransaction(std::string_view operation,
                                       const std::function<void(SqlCommand&)>& work, ReplyEnvelope& failure) {
    LocalSession* const outer = session;
    std::vector<std::function<void()>> kept;
    bool done = false;
    bool refused = false;
    std::string_view code = OperationFailed;
    std::string why;
    try {
        if (outer != nullptr) {
            work(outer->Command());
            return true;
        }
        if (!usable) {
            throw NoDatabase(unusableWhy);
        }
        if (!connection) {
            connection = std::make_unique<LocalConnection>(sqlDBLocation, *random);
        }
        connection->Command().SetLogStatements(DebugRequests);
        connection->Command().SetObserver(observer);
        LocalSession own(*connection);
        session = &own;
        // Declared after the session, so it is destroyed first: the pointer is cleared before the
        // session it refers to goes away, on success and on exceptions alike. The kept actions
        // below therefore run with no session, and one that starts an operation gets a transaction
        // of its own.
        const struct Leave {
            LocalSession*& running;
            ~Leave() { running = nullptr; }
        } leave{session};
        work(own.Command());
        // A commit that throws leaves done false, so none of the queued actions run.
        kept = own.Commit();
        done = true;
    } catch (const NoDatabase& error) {
        code = DatabaseUnavailable;
        why = error.what();
    } catch (const Refusal& error) {
        refused = true;
        code = error.Code;
        why = error.what();
    } catch (const MissingPlayerError& error) {
        code = NoPlayer;
        why = error.what();
    } catch (const SQLite::Exception& error) {
        code = DatabaseError;
        why = error.what();
    } catch (const BadRowError& error) {
        code = BadRow;
        why = error.what();
    } catch (const std::exception& error) {
        why = error.what();
    }
    if (done) {
        // Kept: now the player record and the save game follow.
        keeping = true;
        // The data is already committed, so an action that throws is logged and the rest still
        // run; the operation still reports success.
        for (const auto& action : kept) {
            try {
                action();
            } catch (const std::exception& error) {
                Engine::Logger::Error(std::string(operation) + " was kept, but then: " + error.what());
            }
        }
        keeping = false;
        // However many actions asked for a save, one is written, after the last of them. The flag
        // is cleared before saving so that the request doesn't carry over to the next operation.
        if (std::exchange(saveWanted, false)) {
            SaveManager::Save(true);
        }
        return true;
    }
    if (outer != nullptr) {
        // A nested failure is reported to the outer session even if the calling code ignores the
        // false result, and even if it was a refusal.
        outer->Spoil(std::string(operation) + ": " + why);
    } else if (!refused) {
        // The next operation starts on a new connection, whatever state this one was left in. A
        // refusal rolled back cleanly before it changed anything.
        connection.reset();
    }
    if (refused) {
        Engine::Logger::Warning(std::string(operation) + " refused: " + why);
    } else {
        Engine::Logger::Error(std::string(operation) + " failed and kept nothing: " + why);
    }
    failure.HttpError = true;
    failure.HttpErrorCode = std::string(code);
    return false;
}

void StubDataService::RunForPlayer(std::string_view operation,
                                   const std::function<void(SqlCommand&, const MyData&)>& work) {
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    ReplyEnvelope failure;
    RunInTransaction(
        operation,
        [&](SqlCommand& command) {
            // Checked inside the transaction so that a missing player takes the same route as
            // other failures and gets the NoPlayer code.
            if (!player) {
                throw MissingPlayerError("no player record for " + std::string(operation));
            }
            work(command, *player);
            // Reloads within the same transaction, so the player record is built from the rows the
            // work has just changed.
            LoadMyData(command, player->Id);
        },
        failure);
}

// While kept actions are running the request is only noted, and RunInTransaction saves once at the
// end. At other times the save happens immediately.
void StubDataService::SaveGameWhenKept() {
    if (keeping) {
        saveWanted = true;
    } else {
        SaveManager::Save(true);
    }
}

// With no session open there is no commit to wait for, so the action runs at once, and its
// exceptions reach the caller.
void StubDataService::AfterCommit(std::function<void()> action) {
    if (session != nullptr) {
        session->AfterCommit(std::move(action));
    } else {
        action();
    }
}

Engine::Task StubDataService::GetConfig(ResponseCallback<ConfigData> callback) {
    Engine::Logger::Log("GetConfig");
    co_await Engine::NextFrame();
    if (!callback) {
        co_return;
    }
    auto config = std::make_shared<ConfigData>();
    config->Env = "production";
    Response<ConfigData> reply(config);
    // Has to come before the token is dereferenced below.
    if (!HasValidCredentials()) {
        reply.AuthError = reply.HttpError = true;
        callback(std::move(reply));
        co_return;
    }
    const std::string token = *SaveManager::Current().MyData->Token;
    bool known = false;
    const bool kept = RunInTransaction(
        "GetConfig",
        [&](SqlCommand& command) {
            const SqlRows users =
                command.Query("SELECT id FROM users WHERE token = @token LIMIT 1", {{"@token", token}});
            if (!users.empty()) {
                known = true;
                LoadMyData(command, users[0].Int("id"));
            }
        },
        reply);
    // The two failures differ for the caller: a failed transaction removes the result and carries
    // an error code, while an unknown token keeps the config and sets both error flags.
    if (!kept) {
        reply.Result.reset();
    } else if (!known) {
        reply.AuthError = reply.HttpError = true;
    }
    callback(std::move(reply));
}

Engine::Task StubDataService::Vars(ResponseCallback<GameVarsData>) {
    Engine::Logger::Log("Vars");
    co_await Engine::NextFrame();
}

Engine::Task StubDataService::SendSocialData(std::string, ResponseCallback<MyData>) {
    Engine::Logger::Log("SendSocialData");
    co_await Engine::NextFrame();
}

Engine::Task StubDataService::SendFirebaseToken(std::string, bool, ResponseCallback<ServerData>) {
    Engine::Logger::Log("SendFirebaseToken");
    co_await Engine::NextFrame();
}

Engine::Task StubDataService::RequestMatch(std::int32_t, RegionLatencies,
                                           ResponseCallback<MatchRequestData>) {
    Engine::Logger::Log("RequestMatch");
    co_await Engine::NextFrame();
}

// With no co_await or co_return in the body this is an ordinary function, so the exception is
// thrown at the call itself and no task is returned.
Engine::Task StubDataService::CreateUser(std::string, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                         EquippedParts, ResponseCallback<MyData>) {
    throw std::logic_error(RefusedCall);
}

Engine::Task StubDataService::SyncUser(std::string, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                       EquippedParts, ResponseCallback<MyData>) {
    throw std::logic_error(RefusedCall);
}

// Both arguments are pasted into the SQL as they are, so they must be fragments fixed in code;
// values belong in parameters. The caller binds @userId and @highestSlot. For example, "id" and
// "ORDER BY slot" select the ids of the player's wood, silver and gold chests up to that slot, in
// slot order. A chest whose slot is null doesn't match.
std::string StubDataService::UserSlotChestQuery(std::string_view select, std::string_view extraQuery) {
    return "SELECT " + std::string(select) +
           " FROM chests WHERE user_id = @userId AND (kind IN ('wood', 'silver', 'gold')) AND slot <= "
           "@highestSlot " +
           std::string(extraQuery);
}

}  // namespace Velmor
