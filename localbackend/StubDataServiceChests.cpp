// Where chests come from and when they can be opened: the slot chests won in battle, the free chest,
// the crown chest that fills with wins, the shop chests in their rotation, and the unlock timers.
#include <algorithm>
#include <limits>

#include "backend/AppServices.h"
#include "engine/Logger.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/StoredNames.h"
#include "localbackend/StoredTimes.h"
#include "localbackend/StubDataLoader.h"
#include "localbackend/StubDataService.h"
#include "records/RecordServices.h"

namespace Velmor {
namespace {

constexpr std::int64_t SecondsPerHour = 3600;
// One day in seconds, the length of the crown chest's cool-down.
constexpr std::int64_t CrownDelaySeconds = 86'400;

DateTime UtcNow() {
    return RecordServices::Clock().UtcNow();
}

std::string Text(DateTime time) {
    return ExtendDateTime::DateTimeSQLite(time);
}

// Takes the last entry as the highest, so SlotChest has to stay in ascending order.
std::int32_t HighestSlot() {
    return StubDataService::SlotChest.back();
}

// The statement must select a plain count(*), because the result is read under that column name;
// an alias would break it. Such a count yields one row even when nothing matches, so the first row
// exists.
std::int32_t Count(SqlCommand& command, const std::string& sql,
                   std::initializer_list<SqlParameter> parameters) {
    return command.Query(sql, parameters)[0].Int("count(*)");
}

// The kinds of shop chest 1 and 2 at a rank, in turn.
const std::vector<ChestKind>& RotationOf(std::int32_t shopChest, std::int32_t rank) {
    using K = ChestKind;
    // A kind listed more often comes up more often. The list lengths are 2, 6 and 12, and each
    // must divide 12 for the index wrapping in GetShopChestKind to keep its turn.
    static const std::vector<ChestKind> first{K::Silver, K::Gold};
    static const std::vector<ChestKind> lowRanks{K::Crown, K::Primal};
    static const std::vector<ChestKind> rankThree{K::Crown,  K::Primal, K::Crown,
                                                  K::Primal, K::Crown,  K::Epic};
    static const std::vector<ChestKind> highRanks{K::Crown, K::Primal, K::Crown, K::Primal,
                                                  K::Crown, K::Epic,   K::Crown, K::Primal,
                                                  K::Crown, K::Primal, K::Crown, K::Legend};
    if (shopChest != 2) {
        return first;
    }
    return rank <= 2 ? lowRanks : rank == 3 ? rankThree : highRanks;
}

}  // namespace

bool StubDataService::IsInTutorial(SqlCommand& command, std::int32_t userId) {
    // A database from before the tutorial has no flag, and its players are past it.
    const SqlRows rows = command.Query("SELECT * FROM users WHERE id = @userId", {{"@userId", userId}});
    // All columns are selected because naming a missing one would make the query itself fail. An
    // unknown user counts as past the tutorial.
    return !rows.empty() && rows[0].HasColumn("is_in_tutorial") && rows[0].Int64("is_in_tutorial") == 1;
}

// Counts opened and closed chests alike. The condition on the price keeps bought chests out.
std::int32_t StubDataService::UserSlotChestCount(SqlCommand& command, std::int32_t winnerId,
                                                 std::optional<ChestKind> excludeChestKind) {
    if (excludeChestKind) {
        return Count(command, UserSlotChestQuery("count(*)", "AND cost_amount = 0 AND kind != @excludedKind"),
                     {{"@userId", winnerId},
                      {"@highestSlot", HighestSlot()},
                      {"@excludedKind", StoredName(*excludeChestKind)}});
    }
    return Count(command, UserSlotChestQuery("count(*)", "AND cost_amount = 0"),
                 {{"@userId", winnerId}, {"@highestSlot", HighestSlot()}});
}

// Lists the occupied slots, oldest chest first. An opened chest no longer holds its slot.
std::vector<std::int32_t> StubDataService::UserClosedSlotChestSlots(SqlCommand& command,
                                                                    std::int32_t winnerId) {
    std::vector<std::int32_t> slots;
    for (const SqlRow row :
         command.Query(UserSlotChestQuery("slot", "AND cost_amount = 0 AND opened_at IS NULL ORDER BY id"),
                       {{"@userId", winnerId}, {"@highestSlot", HighestSlot()}})) {
        slots.push_back(row.Int("slot"));
    }
    return slots;
}

// Judges by the chests alone, opened ones included: the tutorial lasts until the user has the set
// number of wood chests or a first silver or gold one. GenerateWinnerChests uses the answer to
// lower the stored flag.
bool StubDataService::IsInTutorialAccordingToChests(SqlCommand& command, std::int32_t userId) {
    const SqlRows rows = command.Query(
        "SELECT count(CASE WHEN kind = 'wood' THEN 1 END) AS wood, "
        "count(CASE WHEN kind IN ('silver', 'gold') THEN 1 END) AS earned FROM chests WHERE user_id = "
        "@userId",
        {{"@userId", userId}});
    const SqlRow counts = rows[0];
    return counts.Int("earned") == 0 && counts.Int("wood") < TutorialWoodChestCount;
}

// Sets the time from which the chest can be opened. It overwrites a timer that is already running,
// so StartUnlockChest checks for one first, and the generators call this only for a chest they
// have just inserted.
void StubDataService::StartUnlock(SqlCommand& command, std::int32_t userId, std::int32_t chestId) {
    const SqlRows rows =
        command.Query("SELECT kind, cost_amount FROM chests WHERE id = @chestId AND user_id = @userId",
                      {{"@chestId", chestId}, {"@userId", userId}});
    if (rows.empty()) {
        throw BadRowError("no chest " + std::to_string(chestId) + " of user " + std::to_string(userId));
    }
    const ChestKind kind = ReadStoredName<ChestKind>(rows[0], "kind");
    // A price is what marks a shop chest, so the insert has to store it before this runs.
    const bool shopChest = rows[0].Int("cost_amount") > 0;
    const DateTime now = UtcNow();
    // The default for a chest that no case below changes. Shop chests share one delay given in
    // hours, the others take the delay of their kind in seconds.
    DateTime readyAt =
        ExtendDateTime::AddSeconds(now, shopChest ? ShopChestDelay * SecondsPerHour
                                                  : ChestData::ChestDelay[static_cast<std::size_t>(kind)]);
    if (kind == ChestKind::Crown && !shopChest) {
        // The cool-down runs from the making of the crown chest opened last, at most a day from now.
        // The chest's own user: a rival who won against the player fills a crown chest of its own.
        const SqlRows latest = command.Query(
            "SELECT created_at FROM chests WHERE user_id = @userId AND kind = 'crown' AND opened_at IS NOT "
            "NULL "
            "AND created_at IS NOT NULL ORDER BY created_at DESC LIMIT 1",
            {{"@userId", userId}});
        // Without an opened crown chest there is no cool-down to wait for, so the first one is
        // ready at once. The chest being started is still closed and does not count here.
        if (latest.empty()) {
            readyAt = now;
        } else {
            // The query leaves out rows without a creation time, so there is a value to take.
            const DateTime made = *ReadOptionalStoredTime(latest[0], "created_at");
            // If the last opened crown chest was made 10 hours ago, the new one is ready in 14
            // hours; if it was made 30 hours ago, the time is 6 hours past and the chest can be
            // opened now. The lower bound of two days keeps very old dates from giving a ready
            // time more than a day in the past.
            readyAt = ExtendDateTime::AddSeconds(
                std::max(made, ExtendDateTime::AddSeconds(now, -2 * CrownDelaySeconds)), CrownDelaySeconds);
        }
    } else if (kind == ChestKind::Free || shopChest) {
        // The first free chest, and the first shop chest of each group, can be opened at once.
        std::string group = "kind = 'free'";
        // The groups match the two shop rotations: silver and gold for one, crown to legend for
        // the other. Having opened a chest of one group does not cost the first free wait in the
        // other.
        if (shopChest) {
            group = kind == ChestKind::Silver || kind == ChestKind::Gold
                        ? "cost_amount > 0 AND kind IN ('silver', 'gold')"
                        : "cost_amount > 0 AND kind IN ('crown', 'primal', 'epic', 'legend')";
        }
        // Only opened chests count, so the wait stays waived until one of the group has been
        // opened.
        if (Count(
                command,
                "SELECT count(*) FROM chests WHERE user_id = @userId AND opened_at IS NOT NULL AND " + group,
                {{"@userId", userId}}) == 0) {
            readyAt = now;
        }
    }
    command.Execute("UPDATE chests SET ready_at = @readyAt WHERE id = @chestId",
                    {{"@readyAt", Text(readyAt)}, {"@chestId", chestId}});
}

// Returns the new chest's id, or -1 when the slots are full. FinishBattle stores that value with
// the battle.
std::int32_t StubDataService::GenerateSlotChestIfPossible(SqlCommand& command, std::int32_t winnerId) {
    const std::vector<std::int32_t> taken = UserClosedSlotChestSlots(command, winnerId);
    if (taken.size() >= SlotChest.size()) {
        return -1;
    }
    // Players in the tutorial get wood, as does a user for whom the count below comes out
    // negative.
    ChestKind kind = ChestKind::Wood;
    if (!IsInTutorial(command, winnerId)) {
        // The n-th silver or gold slot chest ever earned, open ones included, has the cycle's n-th kind.
        const std::int32_t earned =
            UserSlotChestCount(command, winnerId) -
            Count(command, "SELECT count(*) FROM chests WHERE user_id = @userId AND kind = 'wood'",
                  {{"@userId", winnerId}});
        if (earned >= 0) {
            kind = ChestCycle[static_cast<std::size_t>(earned) % ChestCycle.size()];
        }
    }
    // Takes the first slot in list order that no closed chest occupies.
    const auto slot = std::find_if(SlotChest.begin(), SlotChest.end(), [&](std::int32_t s) {
        return std::find(taken.begin(), taken.end(), s) == taken.end();
    });
    // Reached when the list of taken slots is shorter than the slots yet covers them all.
    if (slot == SlotChest.end()) {
        return -1;
    }
    // No timer is started here. A slot chest waits until StartUnlockChest is called for it.
    command.Execute(
        "INSERT INTO chests (user_id, kind, slot, created_at) VALUES (@userId, @kind, @slot, @createdAt)",
        {{"@userId", winnerId},
         {"@kind", StoredName(kind)},
         {"@slot", *slot},
         {"@createdAt", Text(UtcNow())}});
    return static_cast<std::int32_t>(command.LastInsertRowId());
}

// Keeps at most one closed free chest per user, so wins do not pile them up. Its timer starts by
// itself as soon as the chest is made.
void StubDataService::GenerateFreeChestIfPossible(SqlCommand& command, std::int32_t winnerId) {
    if (IsInTutorial(command, winnerId) ||
        Count(command,
              "SELECT count(*) FROM chests WHERE user_id = @userId AND kind = 'free' AND cost_amount = 0 AND "
              "opened_at IS NULL",
              {{"@userId", winnerId}}) > 0) {
        return;
    }
    command.Execute("INSERT INTO chests (user_id, kind, created_at) VALUES (@userId, 'free', @createdAt)",
                    {{"@userId", winnerId}, {"@createdAt", Text(UtcNow())}});
    // The id has to be read before another insert takes place.
    StartUnlock(command, winnerId, static_cast<std::int32_t>(command.LastInsertRowId()));
}

// Keeps one closed crown chest per user and counts wins into it. `battlesWon` is only the starting
// count of a new chest; a chest that already exists gains one win per call.
void StubDataService::GenerateOrUpdateCrownChestIfPossible(SqlCommand& command, std::int32_t winnerId,
                                                           std::int32_t battlesWon) {
    if (IsInTutorial(command, winnerId)) {
        return;
    }
    const SqlRows closed = command.Query(
        "SELECT id, battles_won, ready_at FROM chests WHERE user_id = @userId AND kind = 'crown' AND "
        "cost_amount = 0 AND opened_at IS NULL ORDER BY id LIMIT 1",
        {{"@userId", winnerId}});
    if (closed.empty()) {
        command.Execute(
            "INSERT INTO chests (user_id, kind, battles_won, created_at) VALUES (@userId, 'crown', "
            "@battlesWon, "
            "@createdAt)",
            {{"@userId", winnerId}, {"@battlesWon", battlesWon}, {"@createdAt", Text(UtcNow())}});
        // The cool-down starts with the chest, so later wins count only once it has passed.
        StartUnlock(command, winnerId, static_cast<std::int32_t>(command.LastInsertRowId()));
        return;
    }
    // A win during the cool-down does not count.
    const std::optional<DateTime> readyAt = ReadOptionalStoredTime(closed[0], "ready_at");
    // A chest without a stored ready time counts as past its cool-down.
    if (readyAt && *readyAt > UtcNow()) {
        return;
    }
    const std::int32_t won = closed[0].Int("battles_won");
    // The count stops at the number a full chest needs, and further wins change nothing until the
    // chest is opened and a new one begins.
    if (won < BattlesWonCountPerCrownChest) {
        command.Execute("UPDATE chests SET battles_won = @battlesWon WHERE id = @chestId",
                        {{"@battlesWon", won + 1}, {"@chestId", closed[0].Int("id")}});
    }
}

// Keeps one closed shop chest per user and kind. The price must be above zero, since a row priced
// 0 would be treated as a won chest by the counts and by StartUnlock.
void StubDataService::GenerateShopChestIfPossible(SqlCommand& command, std::int32_t userId,
                                                  ChestKind chestKind, std::int32_t costAmount) {
    const std::string kind = StoredName(chestKind);
    // A database from before shop chests has no prices for them.
    const SqlRows none = command.Query("SELECT * FROM chests LIMIT 0");
    const std::vector<std::string>& columns = none.Columns();
    // This test has to come first. It stops the evaluation before the count below names a column
    // that may not exist.
    if (std::find(columns.begin(), columns.end(), "cost_amount") == columns.end() ||
        IsInTutorial(command, userId) ||
        Count(command,
              "SELECT count(*) FROM chests WHERE user_id = @userId AND kind = @kind AND cost_amount > 0 AND "
              "opened_at IS NULL",
              {{"@userId", userId}, {"@kind", kind}}) > 0) {
        return;
    }
    command.Execute(
        "INSERT INTO chests (user_id, kind, cost_amount, cost_currency, created_at) "
        "VALUES (@userId, @kind, @costAmount, 'gems', @createdAt)",
        {{"@userId", userId}, {"@kind", kind}, {"@costAmount", costAmount}, {"@createdAt", Text(UtcNow())}});
    StartUnlock(command, userId, static_cast<std::int32_t>(command.LastInsertRowId()));
}

// The order carries the end of the tutorial. The slot chest is made under the old flag, so the
// last tutorial chest is still wood. The flag is then updated with that chest counted, and the
// free and crown chests read the new flag, so the win that ends the tutorial also brings the first
// of both.
std::int32_t StubDataService::GenerateWinnerChests(SqlCommand& command, std::int32_t winnerId) {
    const std::int32_t chestId = GenerateSlotChestIfPossible(command, winnerId);
    // The flag only ever falls: a tutorial once over stays over.
    command.Execute(
        "UPDATE users SET is_in_tutorial = is_in_tutorial AND @stillInTutorial WHERE id = @userId",
        {{"@stillInTutorial", IsInTutorialAccordingToChests(command, winnerId) ? 1 : 0},
         {"@userId", winnerId}});
    GenerateFreeChestIfPossible(command, winnerId);
    GenerateOrUpdateCrownChestIfPossible(command, winnerId, 1);
    return chestId;
}

// Moves the rotation on when it is due and returns the kind whose turn it is. It changes
// `rotation` in place, so the caller has to keep it for the next call.
ChestKind StubDataService::GetShopChestKind(std::int32_t shopChest, std::int32_t rank,
                                            ShopChestRotation& rotation, DateTime localNow) {
    if (rotation.LastOpen > localNow) {
        // The device's clock went back: the rotation waits from the clock's new present instead of
        // standing still until the clock catches up with the old one.
        rotation.LastOpen = localNow;
    }
    // The rotation moves once two delays have passed since the stored time. The stored time is
    // then set to one delay ago, so the next turn comes after one more delay. A long absence moves
    // it by a single turn, not by one for each delay missed.
    if (localNow.Ticks - rotation.LastOpen.Ticks >=
        2 * ShopChestDelay * SecondsPerHour * DateTime::TicksPerSecond) {
        // Every rotation's length divides 12, so wrapping a huge index by 12 keeps its turn.
        const std::int32_t index = rotation.Index;
        // The largest index, 2147483647, leaves 7 when divided by 12 and becomes 8, the same turn
        // that counting on would have reached, without overflowing.
        rotation.Index = (index >= std::numeric_limits<std::int32_t>::max() - 1 ? index % 12 : index) + 1;
        rotation.LastOpen = ExtendDateTime::AddSeconds(localNow, -ShopChestDelay * SecondsPerHour);
    }
    const std::vector<ChestKind>& kinds = RotationOf(shopChest, rank);
    const auto length = static_cast<std::int32_t>(kinds.size());
    // The remainder of a negative index is negative in C++, so the length is added before the
    // second remainder: -1 in a list of 6 gives 5. The index is kept when the rank changes and is
    // read against the new list: 5 means the epic chest at rank 3 and the primal one at rank 2.
    return kinds[static_cast<std::size_t>((rotation.Index % length + length) % length)];
}

// Looks up by id alone and does not check whose chest it is, so ownership has to be settled
// beforehand, as ClosedChestOf does. An unknown id gives null, and a null `owner` gives a chest
// built without a player's record.
std::shared_ptr<ChestData> StubDataService::LoadChestById(SqlCommand& command,
                                                          const std::shared_ptr<MyData>& owner,
                                                          std::int32_t chestId) {
    const SqlRows rows =
        command.Query("SELECT * FROM chests WHERE id = @chestId LIMIT 1", {{"@chestId", chestId}});
    if (rows.empty()) {
        return nullptr;
    }
    auto chest = owner ? std::make_shared<ChestData>(*owner) : std::make_shared<ChestData>();
    StubDataLoader::LoadChest(*chest, command, rows[0]);
    return chest;
}

// The common check before a player acts on a chest. Only the id of the passed chest is used, and
// everything else comes from the stored row, as the caller's copy may be out of date.
SqlRows StubDataService::ClosedChestOf(SqlCommand& command, const std::shared_ptr<MyData>& player,
                                       const std::shared_ptr<const ChestData>& chest) {
    if (!player) {
        throw MissingPlayerError("no player record to act on a chest for");
    }
    if (!chest) {
        throw Refusal(BadRequest, "no chest named");
    }
    SqlRows rows = command.Query("SELECT * FROM chests WHERE id = @chestId AND user_id = @userId",
                                 {{"@chestId", chest->Id}, {"@userId", player->Id}});
    const std::string which = "chest " + std::to_string(chest->Id);
    if (rows.empty()) {
        // A chest that does not exist and one of another user get the same refusal.
        throw Refusal(ChestNotFound, which + " is not the player's");
    }
    if (!rows[0].IsNull("opened_at")) {
        throw Refusal(ChestAlreadyOpen, which + " is open");
    }
    return rows;
}

Engine::Task StubDataService::StartUnlockChest(std::shared_ptr<const ChestData> chest,
                                               ResponseCallback<ChestData> callback) {
    Engine::Logger::Log("StartUnlockChest");
    co_await Engine::NextFrame();
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    std::shared_ptr<ChestData> started;
    Response<ChestData> reply;
    if (RunInTransaction(
            "StartUnlockChest",
            [&](SqlCommand& command) {
                const SqlRows rows = ClosedChestOf(command, player, chest);
                // Starting a running timer again would throw away the time it has run.
                if (!rows[0].IsNull("ready_at")) {
                    throw Refusal(ChestAlreadyUnlocking,
                                  "chest " + std::to_string(chest->Id) + " has its timer running");
                }
                StartUnlock(command, player->Id, chest->Id);
                // The player's record is loaded again after the timer has been set, and the
                // returned chest is built on that fresh record.
                started = LoadChestById(command, LoadMyData(command, player->Id), chest->Id);
            },
            reply)) {
        reply = Response<ChestData>(started);
    }
    if (callback) {
        callback(std::move(reply));
    }
}

// Moves a running timer forward and counts the ad. There is no callback: the result shows in the
// player's record, and a refusal is not passed on.
Engine::Task StubDataService::ReduceChestTimeWithAd(std::shared_ptr<const ChestData> chestData,
                                                    std::int32_t minutesToReduce) {
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    ReplyEnvelope failure;
    RunInTransaction(
        "ReduceChestTimeWithAd",
        [&](SqlCommand& command) {
            const SqlRows rows = ClosedChestOf(command, player, chestData);
            // A timer that has not started has no time to take off.
            const std::optional<DateTime> readyAt = ReadOptionalStoredTime(rows[0], "ready_at");
            if (!readyAt) {
                throw Refusal(ChestLocked,
                              "chest " + std::to_string(chestData->Id) + " has no timer running");
            }
            // 30 minutes become -1800 seconds, so a chest due at 12:00 is ready at 11:30. The
            // minutes are widened to 64 bits before the multiplication so that it cannot overflow.
            // A time that falls into the past simply means the chest is ready.
            command.Execute(
                "UPDATE chests SET ready_at = @readyAt, ads_count = @adsCount WHERE user_id = @userId AND id "
                "= "
                "@chestId",
                {{"@readyAt",
                  Text(ExtendDateTime::AddSeconds(*readyAt, -std::int64_t{minutesToReduce} * 60))},
                 {"@adsCount", rows[0].Int64("ads_count") + 1},
                 {"@userId", player->Id},
                 {"@chestId", chestData->Id}});
            LoadMyData(command, player->Id);
        },
        failure);
    // The body awaits nothing, and this statement is what makes the function a coroutine that can
    // return a Task.
    co_return;
}

}  // namespace Velmor
