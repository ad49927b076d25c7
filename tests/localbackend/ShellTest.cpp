/*
 * Puts the local data service through its start-up and through the calls that work with little or
 * no game data. A test arranges the database file, the saved record or both, calls WakeUp where
 * the operation needs a database, then runs the operation and looks at the reply, the log and the
 * count of records installed into the player. SaveManager's current record is shared between a
 * test and the service: its token is what GetConfig goes by, so it has to be set before the call.
 * The tests at the end work without a service and check column lookup and the text form of stored
 * times.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "backend/SaveManager.h"
#include "localbackend/EconomyTables.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/SqlCommand.h"
#include "localbackend/StoredTimes.h"
#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::HasSubstr;

class ShellTest : public LocalBackendFixture {
protected:
    // The bytes go in without a terminator, so a journal file written as "stale" equals the five
    // bytes compared after the start-up.
    void WriteText(const std::filesystem::path& path, const std::string& text) {
        WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // Matches on the beginning of a line, for messages that go on with something variable, such as
    // the rest of the SQLite version.
    bool LoggedStarting(std::string_view start) const {
        for (const LogLine& line : log) {
            if (line.text.starts_with(start)) {
                return true;
            }
        }
        return false;
    }
};

// The two flags tell the paths apart: a missing file is copied with nothing to delete, a damaged
// one is deleted and then copied, and a valid one is left as it is.
TEST_F(ShellTest, WakeUpProvisionsTheDatabaseFile) {
    struct Case {
        std::string name;
        std::function<void()> prepare;
        bool copied;
        bool deletedAsDamaged;
    };
    const std::vector<Case> cases{
        {"no file", [] {}, true, false},
        {"a file that is not a database",
         [this] {
             WriteText(DatabasePath(), "these are not the pages of a database, just some text");
             // Journal files of another file must not be applied to the fresh copy.
             WriteText(DatabasePath().string() + "-wal", "stale");
             WriteText(DatabasePath().string() + "-shm", "stale");
         },
         true, true},
        {"a database without users",
         [this] {
             // This is a real SQLite file that opens without error, so opening is not enough to
             // pass: the users table has to be there. The temporary connection closes at the end
             // of the statement, before the service wakes up.
             SQLite::Database(DatabasePath().string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
                 .exec("CREATE TABLE notes (text TEXT)");
         },
         true, true},
        {"a valid database",
         [this] {
             // The marker row is what the shipped copy lacks. Finding it after the start-up proves
             // that the existing file was kept; a replaced file would give a count of 0.
             std::filesystem::copy_file(ShippedCopy(), DatabasePath());
             Sql("INSERT INTO users (token, name, score, gems, gold, debug, play_time, is_in_tutorial, "
                 "bot_difficulty) "
                 "VALUES ('marker', 'Marker', 0, 0, 0, 0, 0, 0, -1)");
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, an empty log and a new service. The folder has to
        // exist before prepare writes into it, and prepare has to run before WakeUp looks at the
        // file.
        std::filesystem::remove_all(DataFolder());
        std::filesystem::create_directories(DataFolder());
        log.clear();
        service = NewService();
        c.prepare();

        WakeUp();

        EXPECT_TRUE(service->HasUsableDatabase());
        EXPECT_TRUE(Logged("Host: " + DatabasePath().string()));
        EXPECT_EQ(LoggedStarting("TIMEDEBUG start copying database from streaming assets "), c.copied);
        EXPECT_EQ(LoggedStarting("TIMEDEBUG end copying database from streaming assets "), c.copied);
        EXPECT_EQ(LoggedStarting("got currupted database "), c.deletedAsDamaged);
        EXPECT_EQ(Logged("Deleting corrupted database"), c.deletedAsDamaged);
        EXPECT_TRUE(Logged("Journal mode wal"));
        EXPECT_TRUE(LoggedStarting("Sqlite version 3."));
        EXPECT_EQ(Count("SELECT count(*) FROM users WHERE token = 'marker'"), c.copied ? 0 : 1);
        EXPECT_EQ(Count("SELECT count(*) FROM pilots"), 10);
        // Journal files may well exist by now, because the database runs in WAL mode. The check is
        // therefore on their content, not on their absence.
        for (const char* suffix : {"-wal", "-shm"}) {
            const auto journal = DatabasePath().string() + suffix;
            const std::vector<std::uint8_t> stale{'s', 't', 'a', 'l', 'e'};
            EXPECT_FALSE(std::filesystem::exists(journal) && ReadBytes(journal) == stale);
        }
    }
}

// Without the shipped file WakeUp has nothing to copy. It still finishes, and the failure shows up
// later in the reply to each operation.
TEST_F(ShellTest, WithoutACopyEveryOperationAnswersThatTheDatabaseIsUnavailable) {
    std::filesystem::remove(ShippedCopy());
    WakeUp();
    EXPECT_FALSE(service->HasUsableDatabase());
    EXPECT_THAT(Lines(Engine::LogType::Error),
                testing::Contains(HasSubstr("There was an error copying database")));
    EXPECT_FALSE(std::filesystem::exists(DatabasePath()));

    // A saved token is in place, so the missing database is the reason for the failed reply and
    // not a missing login.
    SaveManager::Current().MyData = StorableAccount();
    SaveManager::Current().MyData->Token = "a-saved-token";
    Replies<ConfigData> config;
    Replies<MyData> created;
    ASSERT_TRUE(Run(service->GetConfig(config.Callback())));
    ASSERT_TRUE(Run(service->CreateUser("Guest", created.Callback())));
    // The two replies carry different result types, so the loop goes through their common base.
    for (const ReplyEnvelope* reply : {static_cast<const ReplyEnvelope*>(&config.Only()),
                                       static_cast<const ReplyEnvelope*>(&created.Only())}) {
        EXPECT_TRUE(reply->HttpError);
        // Not a refused login: the start-up must not throw away the credentials over i
        EXPECT_FALSE(reply->AuthError);
        EXPECT_EQ(reply->HttpErrorCode, StubDataService::DatabaseUnavailable);
    }
    EXPECT_EQ(created.Only().Result, nullptr);
    EXPECT_EQ(player->installs, 0);
}

// A config comes back in each case, even when the login is refused; the two error flags carry the
// refusal. When the token belongs to a user, the reply also installs that user's record, and the
// save manager and the player then share the same object.
TEST_F(ShellTest, GetConfigFollowsTheSavedToken) {
    WakeUp();
    const auto guest = CreateGuest();
    ASSERT_NE(guest, nullptr);
    const std::string token = *guest->Token;
    struct Case {
        std::string name;
        bool record;
        std::optional<std::string> token;
        bool authorized;
    };
    const std::vector<Case> cases{
        {"no saved record", false, std::nullopt, false},
        {"no token", true, std::nullopt, false},
        {"an empty token", true, "", false},
        {"a token no user has", true, "nobody-has-this-token", false},
        {"the player's token", true, token, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveManager::Current().MyData = c.record ? StorableAccount() : nullptr;
        if (c.record) {
            SaveManager::Current().MyData->Token = c.token;
        }
        // Creating the guest may have raised the counter already, so the test compares the
        // difference made by this call.
        const int installs = player->installs;
        Replies<ConfigData> replies;
        ASSERT_TRUE(Run(service->GetConfig(replies.Callback())));
        const Response<ConfigData>& reply = replies.Only();
        ASSERT_NE(reply.Result, nullptr);
        EXPECT_EQ(reply.Result->Env, "production");
        EXPECT_EQ(reply.AuthError, !c.authorized);
        EXPECT_EQ(reply.HttpError, !c.authorized);
        EXPECT_EQ(reply.HttpErrorCode, "");
        EXPECT_EQ(player->installs, installs + (c.authorized ? 1 : 0));
        if (c.authorized) {
            EXPECT_EQ(player->record->Id, guest->Id);
            EXPECT_EQ(SaveManager::Current().MyData, player->record);
        }
    }
}

// The saved token would normally lead to a lookup. Clearing the log after WakeUp keeps the
// start-up's own statements out of the check for SELECT lines.
TEST_F(ShellTest, GetConfigWithoutACallbackDoesNotTouchTheDatabase) {
    WakeUp();
    SaveManager::Current().MyData = StorableAccount();
    SaveManager::Current().MyData->Token = "some-token";
    StubDataService::DebugRequests = true;
    log.clear();
    ASSERT_TRUE(Run(service->GetConfig({})));
    EXPECT_TRUE(Logged("GetConfig"));
    EXPECT_FALSE(LoggedStarting("SELECT"));
    EXPECT_EQ(player->installs, 0);
}

TEST_F(ShellTest, OperationsWithNoLocalWorkNeverAnswer) {
    WakeUp();
    int answers = 0;
    // The generic parameter lets one counter serve callbacks of different reply types.
    const auto count = [&answers](auto) { ++answers; };
    std::vector<std::pair<std::string, Engine::Task>> tasks;
    tasks.emplace_back("Vars", service->Vars(count));
    tasks.emplace_back("SendSocialData", service->SendSocialData("social", count));
    tasks.emplace_back("SendFirebaseToken", service->SendFirebaseToken("push", true, count));
    tasks.emplace_back("RequestMatch", service->RequestMatch(1, {{"eu", 40}}, count));
    for (auto& [name, task] : tasks) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Run(std::move(task)));
        EXPECT_TRUE(Logged(name));
    }
    // Runs on after the tasks have ended, so that an answer arriving late would be counted too.
    runner->Step(30);
    EXPECT_EQ(answers, 0);
}

// The exception comes out of the call itself, before there is a task to run, which is why no
// WakeUp or Run is needed. An exception of another type is not caught here and fails the test.
TEST_F(ShellTest, RemoteRegistrationIsRefusedAtTheCall) {
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { (void)service->CreateUser("Guest", 0, 1, 0, 0, {}, {}); },
             [&] { (void)service->SyncUser("Guest", 0, 1, 0, 0, {}, {}); },
         }) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Este metodo no se deberia estar llamando");
        }
    }
}

// Install has to come first: the test then expects the stub environment to hold the local service
// and the record services to count cards by the economy tables.
TEST_F(ShellTest, TheStubEnvironmentServesTheLocalBackEnd) {
    StubDataService::Install();
    ServerEnvironment& stub = *ServerEnvironment::Environments().at(ServerEnvironment::Name::Stub);
    auto* local = dynamic_cast<StubDataService*>(&stub.Service());
    ASSERT_NE(local, nullptr);
    ASSERT_TRUE(Run(stub.WakeUp()));
    EXPECT_EQ(local->DatabaseLocation(), DatabasePath().string());
    EXPECT_TRUE(local->HasUsableDatabase());
    EXPECT_NE(dynamic_cast<const EconomyCardCounts*>(&RecordServices::CardCounts()), nullptr);
}

// Case is ignored but the whole name has to match: "cost" is a prefix of cost_amount and is not
// found. Reading a value by name follows the same rule.
TEST(DataRecordExtensionsTest, HasColumnIgnoresCase) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    SqlCommand command(db, false);
    const SqlRows rows = command.Query("SELECT 5 AS cost_amount, 'x' AS Name");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(DataRecordExtensions::HasColumn(rows[0], "COST_AMOUNT"));
    EXPECT_TRUE(DataRecordExtensions::HasColumn(rows[0], "name"));
    EXPECT_FALSE(DataRecordExtensions::HasColumn(rows[0], "cost"));
    EXPECT_EQ(rows[0].Int("Cost_Amount"), 5);
}

TEST(ExtendDateTimeTest, StoredTimeText) {
    struct Case {
        std::int64_t ticks;
        std::string text;
    };
    const std::vector<Case> cases{
        {DateTime::FromUnixMilliseconds(1'704'164'645'006).Ticks, "2024-01-02 03:04:05.006"},
        {DateTime::FromUnixMilliseconds(1'709'208'000'999).Ticks, "2024-02-29 12:00:00.999"},
        {DateTime::UnixEpochTicks, "1970-01-01 00:00:00.000"},
        // The earliest time, which a restored record's unset dates hold.
        {0, "0001-01-01 00:00:00.000"},
        {DateTime::MaxTicks, "9999-12-31 23:59:59.999"},
    };
    // Text keeps milliseconds and cuts off the rest, so the way back gives the ticks rounded down.
    // The latest time shows why rounding up would be wrong: it would leave the year 9999.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExtendDateTime::DateTimeSQLite(DateTime(c.ticks)), c.text);
        const auto back = ExtendDateTime::FromSQLite(c.text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->Ticks, c.ticks / DateTime::TicksPerMillisecond * DateTime::TicksPerMillisecond);
        EXPECT_EQ(back->kind, DateTime::Kind::Utc);
    }
    EXPECT_FALSE(ExtendDateTime::FromSQLite("yesterday").has_value());
}

// The row holds one good time, a NULL, a text that is no time and an integer. NULL is a legal
// answer for the optional reader and an error for the required one, while a value that cannot be
// read as a time is an error even for the optional reader.
TEST(StoredTimesTest, ADamagedTimeCellIsABrokenRow) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    SqlCommand command(db, false);
    const SqlRows rows = command.Query(
        "SELECT '2024-01-02 03:04:05.006' AS made, NULL AS ready, 'soon' AS expired, 7 AS seven");
    ASSERT_EQ(rows.size(), 1u);
    const SqlRow row = rows[0];
    EXPECT_EQ(ReadStoredTime(row, "made").Ticks, DateTime::FromUnixMilliseconds(1'704'164'645'006).Ticks);
    EXPECT_FALSE(ReadOptionalStoredTime(row, "ready").has_value());
    EXPECT_THROW(ReadStoredTime(row, "ready"), BadRowError);
    for (const char* column : {"expired", "seven"}) {
        SCOPED_TRACE(column);
        EXPECT_THROW(ReadOptionalStoredTime(row, column), BadRowError);
    }
}

}  // namespace
}  // namespace Velmor::Testing
