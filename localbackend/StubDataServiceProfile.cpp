// The player profile: creating the player, the reload that publishes the player's record after every
// change, the name, equipment and the login token.
#include <limits>

#include "backend/AppServices.h"
#include "backend/SaveGame.h"
#include "backend/SaveManager.h"
#include "core/EnumNames.h"
#include "engine/Logger.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/LocalRandom.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StoredNames.h"
#include "localbackend/StubDataLoader.h"
#include "localbackend/StubDataService.h"
#include "records/RecordServices.h"

namespace Velmor {
namespace {

// Starting values of a new guest.
constexpr std::int32_t StartingGems = 100;
constexpr std::int32_t StartingGold = 100;
// Hit points of the mech row that CreateUser inserts. A mech rebuilt from a saved record starts
// with them too, as only its level and points are taken from the record.
constexpr double StartingHitPoints = 100;
// LoadMyData adds this to the current time to get the end of the window in which an offer counts
// as current.
constexpr std::int64_t TicksPerDay = 86'400 * DateTime::TicksPerSecond;

// Narrows SQLite's 64-bit row id to the 32-bit ids the records use. It throws instead of letting
// the value wrap: 2147483647 passes, 2147483648 and -1 do not.
std::int32_t RowId(std::int64_t id) {
    if (id < 0 || id > std::numeric_limits<std::int32_t>::max()) {
        throw BadRowError("a row id outside the 32-bit range: " + std::to_string(id));
    }
    return static_cast<std::int32_t>(id);
}

// Parts tables are named by the stored kind name plus "s". The result is pasted into SQL text,
// because a table name cannot be a bound parameter, so it has to come from the enum and not from
// input.
std::string Table(ItemKind kind) {
    return StoredName(kind) + "s";
}

}  // namespace

// Inserts the user row and its mech row, then fills them in one of two ways: random starting parts
// when there is no saved record, or the record's parts, chests and offers when there is one and
// patchEnabled is set. With a record and patchEnabled false, the user gets a mech without parts.
// It opens no transaction itself, so the caller has to run it inside one.
StubDataService::NewUser StubDataService::CreateUser(SqlCommand& command, const std::string& rawName,
                                                     const MyData* myData, bool patchEnabled) {
    // One text for both timestamps of both rows, so a new user and its mech carry exactly the same
    // creation time.
    const std::string now = ExtendDateTime::DateTimeSQLite(RecordServices::Clock().UtcNow());
    std::string token = random->NewToken();
    std::string name = rawName;
    std::optional<std::string> botName;
    std::int32_t score = 0;
    std::int32_t mechLevel = 1;
    std::int32_t mechPoints = 0;
    bool inTutorial = true;
    std::int32_t gems = StartingGems;
    std::int32_t gold = StartingGold;
    if (myData != nullptr) {
        botName = myData->BotName;
        if (myData->Token) {
            token = *myData->Token;
        }
        score = myData->Score;
        // Without a saved mech the defaults above stay: level 1 with 0 points.
        if (myData->MechData) {
            mechLevel = myData->MechData->Level;
            mechPoints = myData->MechData->AccPoints;
        }
        // The stored name, not the displayed one; a record without one keeps the name asked for.
        name = myData->RawName().value_or(rawName);
        inTutorial = myData->IsInTutorial;
        gems = myData->Gems;
        gold = myData->Gold;
    }
    // An earlier row of the same token is replaced.
    command.Execute("DELETE FROM users WHERE trim(token) = trim(@token)", {{"@token", token}});
    command.Execute(
        "INSERT INTO users (token, name, bot_name, score, gems, gold, debug, play_time, is_in_tutorial, "
        "created_at, updated_at, bot_difficulty) "
        "VALUES (@token, @userName, @userBotName, @score, @gems, @gold, 0, 0, @isInTutorial, @createdAt, "
        "@updatedAt, @botDifficulty)",
        {{"@token", token},
         {"@userName", name},
         {"@userBotName", botName},
         {"@score", score},
         {"@gems", gems},
         {"@gold", gold},
         {"@isInTutorial", inTutorial ? 1 : 0},
         {"@createdAt", now},
         {"@updatedAt", now},
         {"@botDifficulty", -1.0}});
    NewUser user;
    // The id has to be read before the next insert: once the mech row is written, LastInsertRowId
    // gives the mech's id instead.
    user.UserId = RowId(command.LastInsertRowId());
    command.Execute(
        "INSERT INTO mechs (user_id, name, level, points, hit_points, created_at, updated_at) "
        "VALUES (@userId, 'Mech', @level, @points, @hitPoints, @createdAt, @updatedAt)",
        {{"@userId", user.UserId},
         {"@level", mechLevel},
         {"@points", mechPoints},
         {"@hitPoints", StartingHitPoints},
         {"@createdAt", now},
         {"@updatedAt", now}});
    user.MechId = RowId(command.LastInsertRowId());
    if (myData == nullptr) {
        // A guest gets one random part of each kind, chosen for rank 1. The returned id is
        // ignored, so a kind with no part for that rank is left unequipped.
        ForEachPartKind([&](auto kind) {
            AddAndEquipSomeItemToUser(command, decltype(kind)::Kind, user.UserId, 1, user.MechId);
        });
    } else if (patchEnabled) {
        // The parts come first because PatchShopMechItems accepts an offer only if the player owns
        // its part. Run before this call, it would find none of the saved parts.
        PatchUserHasItems(command, user.UserId, user.MechId, *myData);
        PatchChests(command, user.UserId, *myData);
        PatchShopMechItems(command, user.UserId, *myData);
    }
    return user;
}

// Reads the player's record, repairs the mech, brings the shop chests and offers up to date and
// schedules the record to be installed after the commit. Operations that change the player call it
// last, inside their transaction, so that the record shows their changes. Without a user row it
// returns null and schedules nothing. The returned pointer is the same object that InstallMyData
// later completes and publishes.
std::shared_ptr<MyData> StubDataService::LoadMyData(SqlCommand& command, std::int32_t userId) {
    static const std::string userQuery = "SELECT * FROM users WHERE id = @userId LIMIT 1";
    SqlRows users = command.Query(userQuery, {{"@userId", userId}});
    if (users.empty()) {
        return nullptr;
    }
    auto record = std::make_shared<MyData>();
    StubDataLoader::LoadMyData(*record, command, users[0]);

    // A mech that points at a part the player does not own gets the player's first part of that kind.
    bool repaired = false;
    // A return inside this lambda ends the work for one kind only; the other kinds are still
    // checked.
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        const auto& equipped = Kind::Equipped(*record);
        if (equipped && equipped->Id != 0) {
            return;
        }
        Engine::Logger::Log(std::string(EnumName(Kind::Kind)) + " was broken, fixing it!");
        const SqlRows owned =
            command.Query(UserHasItemsQuery("id", Kind::Kind, "LIMIT 1"), {{"@userId", userId}});
        // Nothing can be equipped here, so the kind stays empty and the load goes on. The repaired
        // flag is not set, which spares a second read that would give the same record.
        if (owned.empty() || !record->MechData) {
            Engine::Logger::Warning("The player owns no " + StoredName(Kind::Kind) + " to equip");
            return;
        }
        EquipItemToUser(command, Kind::Kind, record->MechData->Id, owned[0].Int("id"));
        repaired = true;
    });
    // The repair changed only the mechs row, while the record still holds what was read before.
    // One fresh read after the loop covers every repaired kind, however many there were.
    if (repaired) {
        users = command.Query(userQuery, {{"@userId", userId}});
        record = std::make_shared<MyData>();
        StubDataLoader::LoadMyData(*record, command, users[0]);
    }

    // The rotations move on the save game once the operation is kept.
    const SaveGame& save = SaveManager::Current();
    // Working copies, so that the save game is left alone if the operation fails after a rotation
    // has moved.
    ShopChestRotation rotations[] = {{save.ShopChest1Index, save.ShopChest1LastOpen},
                                     {save.ShopChest2Index, save.ShopChest2LastOpen}};
    // Taken before the GetShopChestKind calls; the comparison further down uses it to tell whether
    // either rotation moved.
    const ShopChestRotation saved[] = {rotations[0], rotations[1]};
    const IRecordClock& clock = RecordServices::Clock();
    // The rotation is worked out in local time, unlike the offer times below, which are kept in
    // UTC.
    const DateTime localNow = clock.ToLocal(clock.UtcNow());
    const ChestKind shopKinds[] = {GetShopChestKind(1, record->Rank, rotations[0], localNow),
                                   GetShopChestKind(2, record->Rank, rotations[1], localNow)};
    // at() throws std::out_of_range for a kind that has no price, such as Free, and that ends the
    // whole operation. Each kind the rotation can give therefore needs an entry in ShopChestsCost.
    for (ChestKind kind : shopKinds) {
        GenerateShopChestIfPossible(command, userId, kind, ShopChestsCost().at(kind));
    }
    for (int i = 0; i < 2; ++i) {
        // A database from before shop chests has none.
        const SqlRows rows = StubDataLoader::QueryChests(
            command,
            "SELECT * FROM chests WHERE user_id = @userId AND kind = '" + StoredName(shopKinds[i]) +
                "' AND cost_amount > 0 AND opened_at IS NULL LIMIT 1",
            "SELECT * FROM chests WHERE user_id = @userId AND 0", {{"@userId", userId}});
        if (!rows.empty()) {
            // The chest is constructed from the record, so this has to stay after the repair,
            // which may have replaced the record with a new object.
            auto chest = std::make_unique<ChestData>(*record);
            StubDataLoader::LoadChest(*chest, command, rows[0]);
            (i == 0 ? record->ShopChestData1 : record->ShopChestData2) = std::move(chest);
        }
    }

    // Runs before the query below so that offers made now are already part of this record. The
    // record was read earlier and would not show them otherwise.
    GenerateShopMechItemsIfPossible(command, userId);
    // The clock is read after the offers are made. An offer made at 12:00:00 with a life of one
    // day ends at 12:00:00 tomorrow; since now is that moment or later, until is not before the
    // offer's end and the query finds it.
    const DateTime now = RecordServices::Clock().UtcNow();
    const DateTime until(now.Ticks + TicksPerDay, DateTime::Kind::Utc);
    // Times are compared as text, which works while they are all stored in the one form
    // DateTimeSQLite writes. An offer ending exactly now is left out, one ending exactly at the
    // upper bound is taken.
    for (const SqlRow row : command.Query(
             "SELECT * FROM shop_mech_items WHERE user_id = @userId AND @now < expired_at AND expired_at <= "
             "@expiredAt",
             {{"@userId", userId},
              {"@now", ExtendDateTime::DateTimeSQLite(now)},
              {"@expiredAt", ExtendDateTime::DateTimeSQLite(until)}})) {
        auto offer = std::make_unique<ShopMechItemData>();
        StubDataLoader::LoadShopMechItem(*offer, command, row);
        record->ShopMechItemsData->push_back(std::move(offer));
    }

    const bool rotated = rotations[0] != saved[0] || rotations[1] != saved[1];
    // Everything is captured by value because the callback outlives this call's locals. The shared
    // pointer keeps the record alive until then, and the current save game is looked up again when
    // the callback runs.
    AfterCommit([this, record, rotated, first = rotations[0], second = rotations[1]] {
        if (rotated) {
            SaveGame& current = SaveManager::Current();
            current.ShopChest1Index = first.Index;
            current.ShopChest1LastOpen = first.LastOpen;
            current.ShopChest2Index = second.Index;
            current.ShopChest2LastOpen = second.LastOpen;
        }
        InstallMyData(record, rotated);
    });
    return record;
}

// Publishes a freshly loaded record as the current player and in the save game, then saves if it
// is time to. A moved rotation passes saveNow, so it is written without waiting for the interval.
void StubDataService::InstallMyData(const std::shared_ptr<MyData>& record, bool saveNow) {
    SaveGame& save = SaveManager::Current();
    // The play time that decides between the device's save and the cloud's counts reloads.
    save.AddPlayTime(1);
    // The database keeps neither the clan nor the remote id.
    if (save.MyData) {
        // These values come from the record about to be replaced, so they must be copied before
        // save.MyData is assigned below.
        record->SetClan(save.MyData->ClanLink());
        record->RemoteId = save.MyData->RemoteId;
    }
    AppServices::CurrentPlayer().SetMyData(record);
    save.MyData = record;
    const IRecordClock& clock = RecordServices::Clock();
    const DateTime now = clock.ToLocal(clock.UtcNow());
    const std::int64_t minute = 60 * DateTime::TicksPerSecond;
    // The interval must be exceeded, not just reached: if it were 5 minutes and the last save at
    // 10:00:00, a reload at 10:05:00 would not save, but one a tick later would. A forced save
    // restarts the interval as well.
    if (saveNow || now.Ticks - lastSaveGame.Ticks > MyDataSaveGameFrecuencyInMinutes * minute) {
        lastSaveGame = now;
        SaveGameWhenKept();
    }
}

// Gives the player a random part within the rank and equips it. Returns the part's id, or -1 with
// nothing changed when no part qualifies.
std::int32_t StubDataService::AddAndEquipSomeItemToUser(SqlCommand& command, ItemKind itemKind,
                                                        std::int32_t userId, std::int32_t userRank,
                                                        std::int32_t mechId) {
    // The choice is made by SQLite's random(), so it does not draw from the service's own random
    // member.
    const SqlRows rows = command.Query(
        "SELECT id FROM " + Table(itemKind) + " WHERE rank_requirement <= @rank ORDER BY random() LIMIT 1",
        {{"@rank", userRank}});
    if (rows.empty()) {
        return -1;
    }
    const std::int32_t id = rows[0].Int("id");
    // Added before it is equipped, so the mech does not point at a part the player lacks, a state
    // LoadMyData would have to repair.
    AddItemToUser(command, itemKind, userId, id, 1);
    EquipItemToUser(command, itemKind, mechId, id);
    return id;
}

// Keeps one row per player and part. With 3 points to add, a part already owned with 5 ends at 8
// and keeps its level; a part not yet owned gets a new row at level 1 with 3 points.
void StubDataService::AddItemToUser(SqlCommand& command, ItemKind itemKind, std::int32_t userId,
                                    std::int32_t itemId, std::int32_t points) {
    const std::string kind = StoredName(itemKind);
    const std::string where = " WHERE user_id = @userId AND " + kind + "_id = @itemId";
    if (!command
             .Query("SELECT 1 FROM user_has_" + kind + "s" + where,
                    {{"@userId", userId}, {"@itemId", itemId}})
             .empty()) {
        command.Execute("UPDATE user_has_" + kind + "s SET points = points + @points" + where,
                        {{"@points", points}, {"@userId", userId}, {"@itemId", itemId}});
    } else {
        command.Execute("INSERT INTO user_has_" + kind + "s (user_id, " + kind +
                            "_id, level, points) VALUES (@userId, @itemId, 1, @points)",
                        {{"@userId", userId}, {"@itemId", itemId}, {"@points", points}});
    }
}

// Sets the part column of the mech without checking that the player owns the part. Callers see to
// that, or leave it to the repair in LoadMyData.
void StubDataService::EquipItemToUser(SqlCommand& command, ItemKind itemKind, std::int32_t mechId,
                                      std::int32_t itemId) {
    command.Execute("UPDATE mechs SET " + StoredName(itemKind) + "_id = @itemId WHERE id = @mechId",
                    {{"@itemId", itemId}, {"@mechId", mechId}});
}

// Builds the query over a player's owned parts of one kind. The caller has to bind @userId.
// extraQuery lands after the WHERE condition, so it can hold a LIMIT or a further AND, and uhi
// names the ownership table.
std::string StubDataService::UserHasItemsQuery(std::string_view select, ItemKind itemKind,
                                               std::string_view extraQuery) {
    return "SELECT " + std::string(select) + " FROM " + OwnedPartsFrom(StoredName(itemKind)) +
           " WHERE uhi.user_id = @userId " + std::string(extraQuery);
}

// The name is taken by value because the coroutine waits a frame before using it, when the
// caller's string may be gone.
Engine::Task StubDataService::CreateUser(std::string name, ResponseCallback<MyData> callback) {
    Engine::Logger::Log("CreateUser");
    co_await Engine::NextFrame();
    // A saved record (the credentials were cleared) is rebuilt; the name is then not used.
    const std::shared_ptr<const MyData> saved = SaveManager::Current().MyData;
    std::shared_ptr<MyData> record;
    Response<MyData> reply;
    if (RunInTransaction(
            "CreateUser",
            [&](SqlCommand& command) {
                const NewUser user = CreateUser(command, name, saved.get(), true);
                record = LoadMyData(command, user.UserId);
            },
            reply)) {
        reply = Response<MyData>(record);
    }
    if (callback) {
        callback(std::move(reply));
    }
}

Engine::Task StubDataService::SendUserName(std::string name, ResponseCallback<MyData> callback) {
    Engine::Logger::Log("SendUserName");
    co_await Engine::NextFrame();
    // Read after the wait, so that the rename applies to whoever is the current player in this
    // frame.
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    std::shared_ptr<MyData> record;
    Response<MyData> reply;
    if (RunInTransaction(
            "SendUserName",
            [&](SqlCommand& command) {
                // Checked inside the transaction body so that a missing player reaches the
                // callback as a failed reply, like other errors.
                if (!player) {
                    throw MissingPlayerError("no player record to rename");
                }
                command.Execute("UPDATE users SET name = @userName WHERE id = @userId",
                                {{"@userName", name}, {"@userId", player->Id}});
                record = LoadMyData(command, player->Id);
            },
            reply)) {
        // A player without a row keeps the record installed before.
        reply = Response<MyData>(record ? record : player);
    }
    if (callback) {
        callback(std::move(reply));
    }
}

// Shared body of the Equip overloads. A part the player does not own is no failure: the mech stays
// as it is and the reply succeeds with a default-constructed part.
template <typename T>
Engine::Task StubDataService::EquipPart(std::shared_ptr<const T> data, ResponseCallback<T> callback) {
    Engine::Logger::Log("Equip");
    co_await Engine::NextFrame();
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    // Stays empty when the player does not own the part.
    auto part = std::make_shared<T>();
    Response<T> reply;
    if (RunInTransaction(
            "Equip",
            [&](SqlCommand& command) {
                if (!player || !player->MechData) {
                    throw MissingPlayerError("no player record to equip");
                }
                if (!data) {
                    throw std::invalid_argument("Equip needs a part");
                }
                // CameraType() supplies the part's ItemKind, which selects the tables to search
                // and the mech column to write.
                const ItemKind kind = data->CameraType();
                // The id is matched in the parts table, since the same id is then written to the
                // mech.
                const SqlRows owned =
                    command.Query("SELECT * FROM " + OwnedPartsFrom(StoredName(kind)) +
                                      " WHERE user_id = @userId AND " + Table(kind) + ".id = @partId LIMIT 1",
                                  {{"@userId", player->Id}, {"@partId", data->Id}});
                if (!owned.empty()) {
                    StubDataLoader::Load(*part, command, owned[0]);
                    EquipItemToUser(command, kind, player->MechData->Id, data->Id);
                }
                // Called for its effect of publishing the changed mech; its result is dropped
                // because the reply carries the part.
                LoadMyData(command, player->Id);
            },
            reply)) {
        reply = Response<T>(part);
    }
    if (callback) {
        callback(std::move(reply));
    }
}

// The overloads are plain functions that hand back the task of EquipPart. Moving the arguments is
// fine because EquipPart takes them by value and keeps its own copies across the wait.
Engine::Task StubDataService::Equip(std::shared_ptr<const PilotData> data,
                                    ResponseCallback<PilotData> callback) {
    return EquipPart(std::move(data), std::move(callback));
}
Engine::Task StubDataService::Equip(std::shared_ptr<const ArmorData> data,
                                    ResponseCallback<ArmorData> callback) {
    return EquipPart(std::move(data), std::move(callback));
}
Engine::Task StubDataService::Equip(std::shared_ptr<const LegData> data, ResponseCallback<LegData> callback) {
    return EquipPart(std::move(data), std::move(callback));
}
Engine::Task StubDataService::Equip(std::shared_ptr<const ShieldData> data,
                                    ResponseCallback<ShieldData> callback) {
    return EquipPart(std::move(data), std::move(callback));
}
Engine::Task StubDataService::Equip(std::shared_ptr<const ArmData> data, ResponseCallback<ArmData> callback) {
    return EquipPart(std::move(data), std::move(callback));
}
Engine::Task StubDataService::Equip(std::shared_ptr<const CannonData> data,
                                    ResponseCallback<CannonData> callback) {
    return EquipPart(std::move(data), std::move(callback));
}

// Replaces one token by another, without waiting a frame. A token that matches no row changes
// nothing. The player's record is not reloaded, so the installed one keeps the token it had.
Engine::Task StubDataService::PatchUserToken(std::string remoteToken, std::string token) {
    ReplyEnvelope failure;
    RunInTransaction(
        "PatchUserToken",
        [&](SqlCommand& command) {
            command.Execute("UPDATE users SET token = @remoteToken WHERE token = @token",
                            {{"@remoteToken", remoteToken}, {"@token", token}});
        },
        failure);
    co_return;
}

// Kept apart from PatchUserToken so that PatchUser can write the token inside its own transaction.
void StubDataService::WriteUserToken(SqlCommand& command, std::int32_t userId, const std::string& token) {
    command.Execute("UPDATE users SET token = @token WHERE id = @userId",
                    {{"@token", token}, {"@userId", userId}});
}

// Finds the row by user id, so the old token need not be known.
Engine::Task StubDataService::PatchUserToken(std::int32_t userId, std::string token) {
    ReplyEnvelope failure;
    RunInTransaction(
        "PatchUserToken", [&](SqlCommand& command) { WriteUserToken(command, userId, token); }, failure);
    co_return;
}

}  // namespace Velmor
