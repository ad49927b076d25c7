// The local back end's operations on the shipped database, each beside the same statements run bare
// through sqlite3: what the service adds to its SQL (reading rows into records, the task and its
// frame, the save game) is the difference. Aim: each profile operation under 1 ms and under 3 times
// its bare SQL; opening a gold chest, the shop's reload, creating a battle and finishing one under 2 ms
// each, their save-game writes included.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/AppServices.h"
#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "engine/Component.h"
#include "engine/HeadlessRunner.h"
#include "engine/SceneObject.h"
#include "localbackend/LocalRandom.h"
#include "localbackend/StubDataService.h"
#include "records/MyData.h"
#include "records/RecordServices.h"

namespace {

using namespace Velmor;

struct Owner : Engine::Component {};

class HeldPlayer : public ICurrentPlayer {
public:
    std::shared_ptr<Velmor::MyData> MyData() const override { return record; }
    void SetMyData(std::shared_ptr<Velmor::MyData> value) override { record = std::move(value); }
    std::shared_ptr<Velmor::MyData> record;
};

class NoCloud : public IGameServices {
public:
    bool Initialized() const override { return true; }
    void Save(std::span<const std::uint8_t>, const std::string&, float) override {}
};

// Keeps the operations' log lines off the terminal while a benchmark runs.
class QuietLog {
public:
    QuietLog() : saved(::dup(2)) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(null);
    }
    ~QuietLog() {
        ::dup2(saved, 2);
        ::close(saved);
    }

private:
    int saved;
};

// The statements run bare on a connection kept open, as the service keeps its own: one transaction,
// each statement prepared once and reused, stepped through every row with every value read.
class BareSql {
public:
    explicit BareSql(const std::string& database) {
        sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    }
    ~BareSql() {
        for (const auto& [sql, statement] : prepared) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }

    void Run(const std::vector<std::string>& statements) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const std::string& sql : statements) {
            sqlite3_stmt*& statement = prepared[sql];
            if (statement == nullptr) {
                sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                   &statement, nullptr);
            }
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                    switch (sqlite3_column_type(statement, i)) {
                        case SQLITE_INTEGER:
                            benchmark::DoNotOptimize(sqlite3_column_int64(statement, i));
                            break;
                        case SQLITE_FLOAT:
                            benchmark::DoNotOptimize(sqlite3_column_double(statement, i));
                            break;
                        case SQLITE_TEXT:
                            benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
                            benchmark::DoNotOptimize(sqlite3_column_bytes(statement, i));
                            break;
                        default:
                            break;
                    }
                }
            }
            sqlite3_reset(statement);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> prepared;
};

// A woken local back end on a fresh copy of the shipped database, with a guest created.
class LocalBackEnd {
public:
    LocalBackEnd()
        : folder(std::filesystem::temp_directory_path() /
                 ("velmor-bench-local-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Assets");
        std::filesystem::copy_file(VELMOR_SHIPPED_DATABASE, folder / "Assets" / "Stavrin19.db");
        runner = std::make_unique<Engine::HeadlessRunner>(
            Engine::HostOptions{folder / "Assets", folder / "Data", nullptr});
        std::filesystem::create_directories(folder / "Data");
        SaveManager::ResetForTests();
        AppServices::SetCurrentPlayer(player);
        AppServices::SetGameServices(std::make_shared<NoCloud>());
        owner = &runner->GetHost().CreateObject("owner").AddComponent<Owner>();
        StubDataService::Options options;
        options.Random = std::make_shared<LocalRandom>(7);
        options.BattleWaitSeconds = 0;
        service = std::make_unique<StubDataService>(options);
        Run(service->WakeUp(Database()));
        Run(service->CreateUser("Guest", {}));
        // A second pilot to switch to.
        BareSql(Database())
            .Run({"INSERT INTO user_has_pilots (user_id, pilot_id, level, points) VALUES (" +
                  std::to_string(player->record->Id) + ", " +
                  std::to_string(player->record->EquippedPilotData->Id == 1 ? 2 : 1) + ", 1, 1)"});
    }
    ~LocalBackEnd() {
        service.reset();
        SaveManager::ResetForTests();
        AppServices::Reset();
        runner.reset();
        std::filesystem::remove_all(folder);
    }

    std::string Database() const { return (folder / "Data" / "Stavrin19.db").string(); }

    // Starts the operation and steps frames until it has ended.
    void Run(Engine::Task task) {
        const Engine::TaskHandle handle = owner->StartTask(std::move(task));
        while (!handle.IsDone()) {
            runner->Step();
        }
    }

    // The statements of one run of the operation, values written in.
    std::vector<std::string> Statements(Engine::Task task) {
        std::vector<std::string> statements;
        service->SetStatementObserver([&](const std::string& sql) { statements.push_back(sql); });
        Run(std::move(task));
        service->SetStatementObserver({});
        return statements;
    }

    std::shared_ptr<HeldPlayer> player = std::make_shared<HeldPlayer>();
    std::unique_ptr<StubDataService> service;

private:
    std::filesystem::path folder;
    std::unique_ptr<Engine::HeadlessRunner> runner;
    Owner* owner = nullptr;
};

// Runs the statements bare on every iteration, each after the untimed preparation when one is given.
void RunBare(benchmark::State& state, BareSql& bare, const std::vector<std::string>& statements,
             const std::function<void()>& prepare = {}) {
    for (auto _ : state) {
        if (prepare) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
        }
        bare.Run(statements);
    }
    state.counters["statements"] = static_cast<double>(statements.size());
}

void BM_LocalCreateUser(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    for (auto _ : state) {
        // A new guest each time: no saved record to rebuild.
        SaveManager::Current().MyData.reset();
        local.Run(local.service->CreateUser("Guest", {}));
    }
}
BENCHMARK(BM_LocalCreateUser)->Unit(benchmark::kMicrosecond);

void BM_LocalCreateUserBareSql(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    SaveManager::Current().MyData.reset();
    const auto statements = local.Statements(local.service->CreateUser("Guest", {}));
    const std::int32_t userId = local.player->record->Id;
    // The run above made the rows the statements make; each bare run makes them again.
    BareSql bare(local.Database());
    const auto undo = [&] {
        bare.Run({"DELETE FROM users WHERE id >= " + std::to_string(userId),
                  "DELETE FROM mechs WHERE user_id >= " + std::to_string(userId),
                  "DELETE FROM user_has_pilots WHERE user_id >= " + std::to_string(userId),
                  "DELETE FROM user_has_armors WHERE user_id >= " + std::to_string(userId),
                  "DELETE FROM user_has_legs WHERE user_id >= " + std::to_string(userId),
                  "DELETE FROM user_has_shields WHERE user_id >= " + std::to_string(userId),
                  "DELETE FROM user_has_arms WHERE user_id >= " + std::to_string(userId),
                  "DELETE FROM user_has_cannons WHERE user_id >= " + std::to_string(userId)});
    };
    RunBare(state, bare, statements, undo);
}
BENCHMARK(BM_LocalCreateUserBareSql)->Unit(benchmark::kMicrosecond);

// A reload of the player's record, as GetConfig runs it for the saved token.
void BM_LocalReload(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    for (auto _ : state) {
        local.Run(local.service->GetConfig([](Response<ConfigData>) {}));
    }
}
BENCHMARK(BM_LocalReload)->Unit(benchmark::kMicrosecond);

void BM_LocalReloadBareSql(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    const auto statements = local.Statements(local.service->GetConfig([](Response<ConfigData>) {}));
    BareSql bare(local.Database());
    RunBare(state, bare, statements);
}
BENCHMARK(BM_LocalReloadBareSql)->Unit(benchmark::kMicrosecond);

std::shared_ptr<const PilotData> Pilot(std::int32_t id) {
    auto pilot = std::make_shared<PilotData>();
    pilot->Id = id;
    return pilot;
}

// Switches between the player's two pilots.
void BM_LocalEquip(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    const std::int32_t first = local.player->record->EquippedPilotData->Id;
    const std::int32_t second = first == 1 ? 2 : 1;
    bool toSecond = true;
    for (auto _ : state) {
        local.Run(local.service->Equip(Pilot(toSecond ? second : first), {}));
        toSecond = !toSecond;
    }
}
BENCHMARK(BM_LocalEquip)->Unit(benchmark::kMicrosecond);

void BM_LocalEquipBareSql(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    const std::int32_t first = local.player->record->EquippedPilotData->Id;
    const auto toSecond = local.Statements(local.service->Equip(Pilot(first == 1 ? 2 : 1), {}));
    const auto toFirst = local.Statements(local.service->Equip(Pilot(first), {}));
    BareSql bare(local.Database());
    bool second = true;
    for (auto _ : state) {
        bare.Run(second ? toSecond : toFirst);
        second = !second;
    }
    state.counters["statements"] = static_cast<double>(toSecond.size());
}
BENCHMARK(BM_LocalEquipBareSql)->Unit(benchmark::kMicrosecond);

// A gold chest at rank 4 (16 cards over five parts): the price test, the rolls, the fair-random
// draws, the cards, the credits, the reload and the save game with the drawn bags.
class GoldChests {
public:
    explicit GoldChests(LocalBackEnd& local) : local(local), user(std::to_string(local.player->record->Id)) {
        // Past the tutorial and the first chest's rule, at rank 4.
        BareSql(local.Database())
            .Run({"UPDATE users SET is_in_tutorial = 0, score = 1140 WHERE id = " + user,
                  "INSERT INTO chests (user_id, kind, opened_at) VALUES (" + user +
                      ", 'silver', '2024-01-01 "
                      "00:00:00.000')"});
    }
    // A closed gold chest, paid for before it was made, for the next opening.
    std::int32_t Next(BareSql& bare) {
        const std::int32_t id = ++last;
        bare.Run({"INSERT INTO chests (id, user_id, kind, cost_amount) VALUES (" + std::to_string(id) + ", " +
                  user + ", 'gold', -1)"});
        return id;
    }
    static std::shared_ptr<const ChestData> Chest(std::int32_t id) {
        auto chest = std::make_shared<ChestData>();
        chest->Id = id;
        return chest;
    }

private:
    LocalBackEnd& local;
    std::string user;
    std::int32_t last = 1'000'000;
};

void BM_LocalOpenGoldChest(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    GoldChests chests(local);
    BareSql bare(local.Database());
    for (auto _ : state) {
        state.PauseTiming();
        const std::int32_t id = chests.Next(bare);
        state.ResumeTiming();
        local.Run(local.service->OpenChest(GoldChests::Chest(id), {}));
    }
}
BENCHMARK(BM_LocalOpenGoldChest)->Unit(benchmark::kMicrosecond);

void BM_LocalOpenGoldChestBareSql(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    GoldChests chests(local);
    BareSql bare(local.Database());
    const auto statements =
        local.Statements(local.service->OpenChest(GoldChests::Chest(chests.Next(bare)), {}));
    // Run again on the opened chest, the statements add its cards and gold once more.
    RunBare(state, bare, statements);
}
BENCHMARK(BM_LocalOpenGoldChestBareSql)->Unit(benchmark::kMicrosecond);

// The reload of a player past the tutorial whose daily offers have all ended: it renews the three.
void BM_LocalShopReload(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    BareSql bare(local.Database());
    bare.Run({"UPDATE users SET is_in_tutorial = 0"});
    for (auto _ : state) {
        state.PauseTiming();
        bare.Run({"DELETE FROM shop_mech_items"});
        state.ResumeTiming();
        local.Run(local.service->GetConfig([](Response<ConfigData>) {}));
    }
}
BENCHMARK(BM_LocalShopReload)->Unit(benchmark::kMicrosecond);

void BM_LocalShopReloadBareSql(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    BareSql bare(local.Database());
    bare.Run({"UPDATE users SET is_in_tutorial = 0", "DELETE FROM shop_mech_items"});
    const auto statements = local.Statements(local.service->GetConfig([](Response<ConfigData>) {}));
    RunBare(state, bare, statements, [&] { bare.Run({"DELETE FROM shop_mech_items"}); });
}
BENCHMARK(BM_LocalShopReloadBareSql)->Unit(benchmark::kMicrosecond);

// A battle of a player past the tutorial at rank 3, as the match task asks for it: the opponent with
// its parts, the battle row, and the record of both fighters.
class Battles {
public:
    explicit Battles(LocalBackEnd& local) : local(local), user(std::to_string(local.player->record->Id)) {
        BareSql(local.Database())
            .Run({"UPDATE users SET is_in_tutorial = 0, score = 900 WHERE id = " + user});
        local.Run(local.service->GetConfig([](Response<ConfigData>) {}));
    }
    std::int32_t Create() {
        std::int32_t battleId = -1;
        local.Run(local.service->CreateBattle(
            local.player->record->Id, [&](Response<BattleData> reply) { battleId = reply.Result->Id; }, -1));
        return battleId;
    }
    // The won battle brings its chest: the slots are emptied before.
    void FreeTheSlots(BareSql& bare) { bare.Run({"DELETE FROM chests WHERE user_id = " + user}); }

private:
    LocalBackEnd& local;
    std::string user;
};

void BM_LocalCreateBattle(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    Battles battles(local);
    for (auto _ : state) {
        benchmark::DoNotOptimize(battles.Create());
    }
}
BENCHMARK(BM_LocalCreateBattle)->Unit(benchmark::kMicrosecond);

void BM_LocalCreateBattleBareSql(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    Battles battles(local);
    const auto statements = local.Statements(local.service->CreateBattle(
        local.player->record->Id, [](Response<BattleData>) {}, -1));
    // Run again, the statements make another opponent and battle with the same values.
    BareSql bare(local.Database());
    RunBare(state, bare, statements);
}
BENCHMARK(BM_LocalCreateBattleBareSql)->Unit(benchmark::kMicrosecond);

// A won battle: scores, gold, the slot, free and crown chests, the battle row, the reload with its
// save game, and the record of the finished battle.
void BM_LocalFinishBattle(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    Battles battles(local);
    BareSql bare(local.Database());
    for (auto _ : state) {
        state.PauseTiming();
        battles.FreeTheSlots(bare);
        const std::int32_t battleId = battles.Create();
        state.ResumeTiming();
        local.Run(
            local.service->FinishBattle(battleId, local.player->record->Id, [](Response<BattleData>) {}));
    }
}
BENCHMARK(BM_LocalFinishBattle)->Unit(benchmark::kMicrosecond);

void BM_LocalFinishBattleBareSql(benchmark::State& state) {
    QuietLog quiet;
    LocalBackEnd local;
    Battles battles(local);
    BareSql bare(local.Database());
    battles.FreeTheSlots(bare);
    const std::int32_t battleId = battles.Create();
    const auto statements = local.Statements(
        local.service->FinishBattle(battleId, local.player->record->Id, [](Response<BattleData>) {}));
    RunBare(state, bare, statements, [&] { battles.FreeTheSlots(bare); });
}
BENCHMARK(BM_LocalFinishBattleBareSql)->Unit(benchmark::kMicrosecond);

}  // namespace
