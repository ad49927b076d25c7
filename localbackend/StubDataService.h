#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backend/DataService.h"
#include "backend/StubServerEnvironment.h"
#include "core/DateTime.h"
#include "localbackend/SqlCommand.h"

namespace Velmor {

class LocalConnection;
class LocalRandom;
class LocalSession;

// The local back end: the service interface over one SQLite file in the writable data folder, the
// authority for the player's gold, gems, score, parts, chests, shop and battles against generated
// opponents.
//
// Every operation that touches the database is one transaction, begun and ended within one
// resumption of its task on the main thread, on the connection the service keeps. A failing statement rolls
// the whole operation back and answers with an error reply (HttpError, HttpErrorCode naming the failure)
// instead of not answering; what the operation would have installed or saved (the player record,
// the save game) waits for the commit. An operation started while another runs (one task awaiting
// another) joins its transaction: a failure of either keeps nothing of both.
class StubDataService : public DataService {
public:
    static constexpr std::string_view FileName = StubServerEnvironment::DatabaseFileName;
    // Failure codes of the error replies.
    static constexpr std::string_view DatabaseUnavailable = "database_unavailable";
    static constexpr std::string_view DatabaseError = "database_error";
    static constexpr std::string_view BadRow = "bad_row";
    static constexpr std::string_view NoPlayer = "no_player";
    static constexpr std::string_view OperationFailed = "operation_failed";

    static constexpr std::array<std::int32_t, 3> SlotChest{0, 1, 2};
    static constexpr std::int32_t BattlesWonCountPerCrownChest = 7;
    // The reload writes the save game at most once a minute.
    static constexpr std::int32_t MyDataSaveGameFrecuencyInMinutes = 1;
    // Gem price of a shop chest.
    static const std::map<ChestKind, std::int32_t>& ShopChestsCost();

    // The facade's debug switch: log the text of every statement (never its values).
    static inline bool DebugRequests = false;

    struct Options {
        // None: drawn from the device.
        std::shared_ptr<LocalRandom> Random;
        // The shipped database to copy; empty: FileName in the app's read-only assets folder.
        std::filesystem::path ShippedDatabase;
    };

    StubDataService();
    explicit StubDataService(Options options);
    ~StubDataService() override;

    // Makes the Stub environment serve this back end, and the records count a chest's cards by its
    // tables.
    static void Install();

    // Keeps the host (the database's path), then makes sure a usable database is there, copying the
    // shipped one when the file is missing or damaged.
    Engine::Task WakeUp(std::string host) override;
    Engine::Task GetConfig(ResponseCallback<ConfigData> callback) override;
    Engine::Task Vars(ResponseCallback<GameVarsData> callback) override;
    Engine::Task CreateUser(std::string name, ResponseCallback<MyData> callback) override;
    // The remote back end's registration; never sent here (throws at the call).
    Engine::Task CreateUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                            std::int32_t battleCount, std::int32_t battleWonCount,
                            EquippedParts equippedParts, ResponseCallback<MyData> callback) override;
    Engine::Task SyncUser(std::string name, std::int32_t score, std::int32_t mechLevel,
                          std::int32_t battleCount, std::int32_t battleWonCount, EquippedParts equippedParts,
                          ResponseCallback<MyData> callback) override;
    Engine::Task SendUserName(std::string name, ResponseCallback<MyData> callback) override;
    Engine::Task SendSocialData(std::string id, ResponseCallback<MyData> callback) override;
    Engine::Task SendFirebaseToken(std::string token, bool notificationsEnabled,
                                   ResponseCallback<ServerData> callback) override;
    Engine::Task RequestMatch(std::int32_t playerId, RegionLatencies latencyInMs,
                              ResponseCallback<MatchRequestData> callback) override;
    Engine::Task Equip(std::shared_ptr<const PilotData> data, ResponseCallback<PilotData> callback) override;
    Engine::Task Equip(std::shared_ptr<const ArmorData> data, ResponseCallback<ArmorData> callback) override;
    Engine::Task Equip(std::shared_ptr<const LegData> data, ResponseCallback<LegData> callback) override;
    Engine::Task Equip(std::shared_ptr<const ShieldData> data,
                       ResponseCallback<ShieldData> callback) override;
    Engine::Task Equip(std::shared_ptr<const ArmData> data, ResponseCallback<ArmData> callback) override;
    Engine::Task Equip(std::shared_ptr<const CannonData> data,
                       ResponseCallback<CannonData> callback) override;
    // Replaces the login token `token` by the remote back end's.
    Engine::Task PatchUserToken(std::string remoteToken, std::string token) override;
    Engine::Task PatchUserToken(std::int32_t userId, std::string token) override;

    // The database shell. SQLiteInit finishes in its first step.
    Engine::Task SQLiteInit();
    // Whether the file exists and answers the probe; a damaged file is deleted (with its journal
    // files) and gives false. Other failures (a locked or unreadable file) throw SQLite::Exception.
    bool IsDBCreated(const std::string& location);
    // Sets the journal mode and logs the connection's settings and SQLite's version.
    void SetupConnection(const std::string& location);
    // WakeUp found or made a database that operations can use.
    bool HasUsableDatabase() const { return usable; }
    const std::string& DatabaseLocation() const { return sqlDBLocation; }

    // The player profile's steps, run on the calling operation's command.
    struct NewUser {
        std::int32_t UserId = -1;
        std::int32_t MechId = -1;
    };
    // Inserts a user and its mech: a new guest named rawName with a random starting part of each
    // kind, or (with myData) the user that record describes, whose parts, chests and offers the
    // restore steps bring back when patchEnabled.
    NewUser CreateUser(SqlCommand& command, const std::string& rawName, const MyData* myData,
                       bool patchEnabled);
    // The reload: builds the player's record from the database and, once the operation has
    // committed, installs it as the app's current record and the save game's, counts a play-time
    // unit and writes the save game at most once a minute. None when the user has no row.
    std::shared_ptr<MyData> LoadMyData(SqlCommand& command, std::int32_t userId);
    // Grants and equips a random part of the kind available at the rank; -1 (nothing) without one.
    std::int32_t AddAndEquipSomeItemToUser(SqlCommand& command, ItemKind itemKind, std::int32_t userId,
                                           std::int32_t userRank, std::int32_t mechId);
    // Adds the points to an owned part, or makes the part owned at level 1 with them.
    static void AddItemToUser(SqlCommand& command, ItemKind itemKind, std::int32_t userId,
                              std::int32_t itemId, std::int32_t points);
    // Ownership is not checked.
    static void EquipItemToUser(SqlCommand& command, ItemKind itemKind, std::int32_t mechId,
                                std::int32_t itemId);
    // The owned parts of a kind, for the user bound as @userId, with the extra condition appended.
    static std::string UserHasItemsQuery(std::string_view select, ItemKind itemKind,
                                         std::string_view extraQuery);
    // The user's (@userId) wooden, silver and gold chests in a slot up to @highestSlot (or none, -1).
    static std::string UserSlotChestQuery(std::string_view select, std::string_view extraQuery);

    // Chest generation, the shop and the restore from the save game come with their operations;
    // until then these make and restore nothing.
    static ChestKind GetShopChestKind(std::int32_t shopChest, std::int32_t rank);
    void GenerateShopChestIfPossible(SqlCommand& command, std::int32_t userId, ChestKind chestKind,
                                     std::int32_t costAmount);
    void GenerateShopMechItemsIfPossible(SqlCommand& command, std::int32_t userId);
    void PatchUserHasItems(SqlCommand& command, std::int32_t userId, std::int32_t mechId,
                           const MyData& myData);
    void PatchChests(SqlCommand& command, std::int32_t userId, const MyData& myData);
    void PatchShopMechItems(SqlCommand& command, std::int32_t userId, const MyData& myData);

    // Sees every statement with its values written in; for benchmarks that replay them bare.
    void SetStatementObserver(SqlCommand::Observer statementObserver) {
        observer = std::move(statementObserver);
    }

protected:
    // The operation needs the app's current player record and there is none.
    class MissingPlayerError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Runs work as one transaction (or inside the running one). True when it was kept; otherwise the
    // failure is logged and set on `failure` (HttpError and the code naming it).
    bool RunInTransaction(std::string_view operation, const std::function<void(SqlCommand&)>& work,
                          ReplyEnvelope& failure);
    // Runs after the running operation has committed; at once when none runs.
    void AfterCommit(std::function<void()> action);

private:
    template <typename T>
    Engine::Task EquipPart(std::shared_ptr<const T> data, ResponseCallback<T> callback);
    // Copies the shipped database to the location; false (logged) when it cannot.
    bool CopyShippedDatabase();
    void InstallMyData(const std::shared_ptr<MyData>& record);

    std::shared_ptr<LocalRandom> random;
    std::filesystem::path shippedDatabase;
    std::string sqlDBLocation;
    bool usable = false;
    // Why there is no usable database, for the log of each refused operation.
    std::string unusableWhy = "the local back end has not woken up";
    // Opened by the first operation after WakeUp and kept.
    std::unique_ptr<LocalConnection> connection;
    LocalSession* session = nullptr;
    // Local time of the reload's last save-game write; the first reload of a run writes.
    DateTime lastSaveGame;
    SqlCommand::Observer observer;
};

}  // namespace Velmor
