// Battles against generated opponents: the opponent made for each battle after the player's score,
// mech and parts, the bot difficulty from the player's recent results, the score offers of the rating
// rule, the end of a battle with its gold and chests, and the local leaderboard.
#include <algorithm>
#include <cmath>

#include "backend/AppServices.h"
#include "engine/Logger.h"
#include "localbackend/ExtendDateTime.h"
#include "localbackend/LocalRandom.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StoredNames.h"
#include "localbackend/StubDataLoader.h"
#include "localbackend/StubDataService.h"
#include "localbackend/TutorialParts.h"
#include "records/ChestData.h"
#include "records/RecordServices.h"

namespace Velmor {
namespace {

// Three battles decide a run of wins or losses.
constexpr std::int32_t StreakLength = 3;
// The rating rule's scale: a rival this many points above is expected to win ten times as often.
constexpr double RatingScale = 400;

std::string Which(std::int32_t battleId) {
    return "battle " + std::to_string(battleId);
}

// The window of the leaderboard around the player at row `own` of `total` (0: not ranked): the
// player's row is its fifth when it can be, the last page when the player is near the end, and it
// starts after the top ten at the earliest, so that no row comes twice and none is left out next
// to the top ten.
std::int32_t WindowOffset(std::int32_t own, std::int32_t total) {
    // Offsets count rows skipped, so an offset of own - 5 with a page of ten starts at row own -
    // 4. Row 30 of 100 gives offset 25 and rows 26 to 35, the player's row fifth.
    const std::int32_t page = StubDataService::LeaderboardPageSize;
    std::int32_t offset = own - page / 2;
    // Near the end the window slides back by the rows it would overshoot. Row 98 of 100 starts
    // from offset 93, overshoots by 3 and ends at 90, which shows rows 91 to 100.
    if (own + page / 2 > total) {
        offset -= own + page / 2 - total;
    }
    // This floor also covers an unranked player, whose offset would be negative, and a player
    // within the top page, who then sees the rows right after it. With fewer rows than one page
    // the second query finds nothing.
    return std::max(page, offset);
}

// The numbering uses the same order as the callers' ORDER BY; if the two differed, the row numbers
// would not match the order of the rows. A condition put in `rest` would filter before the
// numbering, so a search for one user has to wrap this query instead, or that user would come out
// as row 1.
std::string LeaderboardQuery(std::string_view select, std::string_view rest) {
    return "SELECT row_number() OVER (ORDER BY score DESC, id) AS row_number, " + std::string(select) +
           " FROM users " + std::string(rest);
}

}  // namespace

// Adds up the newest finished battles until the result changes: win, win, loss (newest first)
// gives 2, and loss, loss, win gives -2. The limit keeps the sum between -StreakLength and
// StreakLength, and CreateBattle compares against exactly these two ends. A player without
// finished battles gets 0.
std::int32_t StubDataService::getLastStreak(SqlCommand& command, std::int32_t playerId) {
    std::int32_t sum = 0;
    for (const SqlRow row : command.Query(
             "SELECT id, winner_id FROM battles WHERE state = 'finished' AND (attacker_id = @playerId OR "
             "defender_id = @playerId) AND NOT was_created_in_tutorial ORDER BY id DESC LIMIT @length",
             {{"@playerId", playerId}, {"@length", StreakLength}})) {
        // A row without a winner compares unequal and so counts as a loss.
        const bool won = row.OptionalInt("winner_id") == playerId;
        // The sign of the sum is the kind of run so far. A result of the other kind ends the run
        // before it is added.
        if (won ? sum < 0 : sum > 0) {
            break;
        }
        sum += won ? 1 : -1;
    }
    return sum;
}

// Gives the points `me` would gain by a win and lose by a defeat. With a k of 30, equal scores
// offer 15 and -15. Against a rival 400 points above, the expected result is 1/11, so a win pays
// 28 and a loss costs 3. Rounding goes away from zero on both sides, so the winner gains what the
// other side is charged, before the floor at zero that FinishBattle puts on stored scores.
std::map<std::string, std::int32_t> StubDataService::CalculateOffer(const UserData& me,
                                                                    const UserData& rival) {
    const double k =
        static_cast<double>(RecordServices::RemoteConfig().GetLongValue("finish_battle_score_k"));
    const double x = (static_cast<double>(rival.Score) - static_cast<double>(me.Score)) / RatingScale;
    // The expected result lies between 0 and 1: 0.5 at equal scores, falling as the rival's score
    // rises.
    const double expected = 1 / (std::pow(10.0, x) + 1);
    return {{"win", static_cast<std::int32_t>(std::ceil((1 - expected) * k))},
            {"lose", static_cast<std::int32_t>(std::floor((0 - expected) * k))}};
}

// An unknown player counts as having fought no battles, so this lookup does not fail for one.
std::int32_t StubDataService::GetBattleCount(SqlCommand& command, std::int32_t playerId) {
    const SqlRows rows =
        command.Query("SELECT battle_count FROM users WHERE id = @playerId", {{"@playerId", playerId}});
    return rows.empty() ? 0 : rows[0].Int("battle_count");
}

// Builds an opponent as a complete user with mech and parts, so that the rest of the code can
// treat it like a player's row. The streak, from -StreakLength to StreakLength, shifts both score
// and mech level: a winning player meets stronger opponents, a losing one weaker ones.
StubDataService::NewUser StubDataService::CreateDefender(SqlCommand& command, const UserData& attackerData,
                                                         std::int32_t lastStrikeCount) {
    RandomGenerator& choices = random->Choices();
    MyData defender;
    defender.Token = random->NewToken();
    // The upper end is the list's size, so the draw has to exclude it for the index to stay in
    // range.
    defender.SetRawName(std::string(DefenderNames[static_cast<std::size_t>(
        choices.Range(0, static_cast<std::int32_t>(DefenderNames.size())))]));
    defender.BotName = std::string(DefenderBotNames[static_cast<std::size_t>(
        choices.Range(0, static_cast<std::int32_t>(DefenderBotNames.size())))]);
    // Each battle of the streak moves the centre by two spreads, and the draw adds at most one
    // spread either way. After two wins the opponent therefore lies one and a half to two and a
    // half double spreads above the player.
    defender.Score =
        attackerData.Score + lastStrikeCount * ScoreSpread * 2 + choices.Range(-ScoreSpread, ScoreSpread);
    const std::int32_t attackerLevel = attackerData.MechData ? attackerData.MechData->Level : 1;
    // A level 5 mech after three losses gives level 2, while a level 2 mech would give -1 and is
    // raised to 1.
    defender.MechData->Level = std::max(1, lastStrikeCount + attackerLevel);
    defender.MechData->AccPoints = 0;
    // The user has to exist before the parts below, which are attached through its user id and
    // mech id.
    const NewUser user = CreateUser(command, "", &defender, false);

    // Parts open at the player's rank, at the levels of the player's own.
    ForEachPartKind([&](auto kind) {
        using Kind = decltype(kind);
        const std::int32_t id =
            AddAndEquipSomeItemToUser(command, Kind::Kind, user.UserId, attackerData.Rank, user.MechId);
        // No part of this kind was added, so there is no level to set. The return leaves only the
        // lambda for this kind, and the remaining kinds are still handled.
        if (id == -1) {
            return;
        }
        const auto& equipped = Kind::Equipped(attackerData);
        // The player may have nothing equipped of this kind, and the opponent's part then stays at
        // level 1.
        const std::int32_t level = equipped ? std::max(1, equipped->Level) : 1;
        const std::string name(Kind::Name);
        // Table and column names cannot be bound as SQL parameters, so they are assembled from the
        // kind's compile-time name, while the values are bound.
        command.Execute("UPDATE user_has_" + name + "s SET level = @level WHERE user_id = @userId AND " +
                            name + "_id = @itemId",
                        {{"@level", level}, {"@userId", user.UserId}, {"@itemId", id}});
    });
    return user;
}

void StubDataService::PatchBattleDataWithFirebaseRemoteConfig(BattleData& battleData) {
    Engine::Logger::Log("Patching with firebase remote config");
    // The list holds copies of the shared pointers, but they point to the battle's own users, so
    // the writes reach the battle. A missing fighter is skipped here, and FinishBattle rejects it
    // later.
    for (const auto& user : {battleData.UserData1, battleData.UserData2}) {
        if (user) {
            // The difficulty stored with the battle replaces whatever the two user rows brought
            // along, so both fighters carry the same value.
            user->BotDifficulty = battleData.BotDifficulty;
        }
    }
    battleData.LengthInSeconds =
        static_cast<std::int32_t>(RecordServices::RemoteConfig().GetLongValue("battle_length_in_seconds")) +
        ExtraBattleLength;
}

// Changes the loaded battle only. It gets no SQL command, so the stored rows keep the opponent's
// generated name and the arena that was drawn.
void StubDataService::PatchBattleDataForTutorial(BattleData& battleData) {
    if (!battleData.WasCreatedInTutorial) {
        return;
    }
    Engine::Logger::Log("Still in tutorial, patching battle");
    for (const auto& user : {battleData.UserData1, battleData.UserData2}) {
        if (user) {
            user->PatchForTutorial();
        }
    }
    // The second user is the defender, the generated opponent, who plays the trainer here.
    if (UserData* trainer = battleData.UserData2.get()) {
        trainer->SetName(RecordServices::Localization().GetTranslation("TrainerName"));
        // The names choose the models the trainer shows.
        for (const TutorialPart& part : TutorialRivalParts) {
            // The table names a part's kind as a run-time value, while the equipped slot is
            // reached through a compile-time type. Walking through all kinds and comparing joins
            // the two. A slot the trainer has nothing in is left empty.
            ForEachPartKind([&](auto kind) {
                using Kind = decltype(kind);
                if (Kind::Kind == part.Kind && Kind::Equipped(*trainer)) {
                    Kind::Equipped(*trainer)->Name = std::string(part.Name);
                }
            });
        }
        if (trainer->EquippedArmData) {
            trainer->EquippedArmData->Weapon = TutorialRivalWeapon;
        }
    }
    battleData.IsLocal = true;
    // Replaces the arena that CreateBattle drew at random.
    battleData.Environment = EnvironmentOptions::Pradera;
}

// Returns false for an unknown id and leaves `battleData` untouched. The order matters: the
// patches work on the users and the tutorial flag that loading the row fills in, so they must come
// after it.
bool StubDataService::LoadBattle(SqlCommand& command, std::int32_t battleId, BattleData& battleData) {
    const SqlRows rows =
        command.Query("SELECT * FROM battles WHERE id = @battleId LIMIT 1", {{"@battleId", battleId}});
    if (rows.empty()) {
        return false;
    }
    StubDataLoader::LoadBattleData(battleData, command, rows[0]);
    PatchBattleDataWithFirebaseRemoteConfig(battleData);
    PatchBattleDataForTutorial(battleData);
    battleData.IsLocal = true;
    return true;
}

// Does its work inside the caller's transaction, so a throw at a later step also takes back the
// opponent created on the way. A negative `overrideScore` keeps the stored score, while 0 is a
// real override.
std::int32_t StubDataService::CreateBattle(SqlCommand& command, std::int32_t playerId,
                                           std::int32_t overrideScore) {
    const SqlRows users =
        command.Query("SELECT * FROM users WHERE id = @playerId LIMIT 1", {{"@playerId", playerId}});
    if (users.empty()) {
        throw MissingPlayerError("no user " + std::to_string(playerId) + " to make a battle for");
    }
    UserData player;
    StubDataLoader::LoadUserData(player, command, users[0]);
    // The battle row stores the mech's id, so a player without a mech is refused before an
    // opponent is made.
    if (!player.MechData) {
        throw BadRowError("user " + std::to_string(playerId) + " has no mech");
    }
    if (overrideScore >= 0) {
        // The rank stays the stored score's: the opponent's parts are those open to the player.
        player.Score = overrideScore;
    }
    // One streak drives both the opponent's strength and the bot difficulty below, so the two
    // agree.
    const std::int32_t streak = getLastStreak(command, playerId);
    const NewUser defender = CreateDefender(command, player, streak);

    RandomGenerator& choices = random->Choices();
    const EnvironmentOptions arena =
        Arenas[static_cast<std::size_t>(choices.Range(0, static_cast<std::int32_t>(Arenas.size())))];
    const bool inTutorial = IsInTutorial(command, playerId);
    const IRemoteConfig& config = RecordServices::RemoteConfig();
    const std::int64_t firstBattleWithDifficulty = config.GetLongValue("first_battle_with_difficulty");
    const double maxBotDifficulty = config.GetDoubleValue("max_bot_difficulty");
    double difficulty = 0;
    // Until the player has fought the configured number of battles, the difficulty stays 0 and the
    // clamp below sets it to at least the minimum.
    if (GetBattleCount(command, playerId) >= firstBattleWithDifficulty) {
        // Drawn even when the streak decides, so the number of draws does not depend on the
        // streak.
        const double r = choices.NextDouble();
        // Only a full run decides outright. For a streak between the ends, a maximum of 0.8 and a
        // draw of 0.5 give 0.4.
        difficulty = streak == StreakLength    ? maxBotDifficulty
                     : streak == -StreakLength ? double{DifficultyAfterLossStreak}
                                               : maxBotDifficulty * r;
    }
    // A configured maximum beyond the bots' range plays their hardest.
    difficulty = std::clamp(difficulty, double{MinBotDifficulty}, double{MaxBotDifficulty});

    // The state 'started' is what FinishBattle requires; it moves the battle on to 'finished'.
    command.Execute(
        "INSERT INTO battles (attacker_id, defender_id, arena, state, attacker_mech_id, defender_mech_id, "
        "was_created_in_tutorial, bot_difficulty) VALUES (@attackerId, @defenderId, @arena, 'started', "
        "@attackerMechId, @defenderMechId, @inTutorial, @botDifficulty)",
        {{"@attackerId", playerId},
         {"@defenderId", defender.UserId},
         {"@arena", std::string(EnumName(arena))},
         {"@attackerMechId", player.MechData->Id},
         {"@defenderMechId", defender.MechId},
         {"@inTutorial", inTutorial ? 1 : 0},
         {"@botDifficulty", difficulty}});
    // Must be read directly after the insert. Making the opponent inserted rows too, and any later
    // insert would replace the id.
    const auto battleId = static_cast<std::int32_t>(command.LastInsertRowId());
    // The game id is set only once the battle is committed, so a rolled-back battle never becomes
    // the current one. The id is captured by value because this function has returned by then.
    AfterCommit([battleId] { AppServices::CurrentPlayer().SetGameId(battleId); });
    return battleId;
}

// Pays out a battle in a fixed order: checks, both offers from the scores before the battle, both
// users, the chests, the battle row, and last the player's record. All of it belongs to the
// caller's transaction.
void StubDataService::FinishBattle(SqlCommand& command, std::int32_t battleId, std::int32_t winnerId) {
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    if (!player) {
        throw MissingPlayerError("no player record to finish a battle for");
    }
    // A battle ends once, for its own player: a second end would pay its score, gold and chests again.
    const SqlRows rows = command.Query("SELECT attacker_id, state FROM battles WHERE id = @battleId",
                                       {{"@battleId", battleId}});
    if (rows.empty()) {
        throw Refusal(BattleNotFound, Which(battleId) + " does not exist");
    }
    if (rows[0].Int("attacker_id") != player->Id) {
        throw Refusal(BattleNotFound, Which(battleId) + " is not the player's");
    }
    if (const std::string state = rows[0].Text("state"); state != "started") {
        throw Refusal(BattleAlreadyFinished, Which(battleId) + " is " + state);
    }
    const std::string endedAt = ExtendDateTime::DateTimeSQLite(RecordServices::Clock().UtcNow());
    BattleData battle;
    // The result needs no check, since the same transaction has just found the row.
    LoadBattle(command, battleId, battle);
    if (!battle.UserData1 || !battle.UserData2) {
        throw BadRowError(Which(battleId) + " has a fighter without a row");
    }
    const UserData& attacker = *battle.UserData1;
    const UserData& defender = *battle.UserData2;
    // Both offers are worked out before either score is written. Computing the second one after
    // the first update and a reload would use a changed score.
    const auto attackerOffer = CalculateOffer(attacker, defender);
    const auto defenderOffer = CalculateOffer(defender, attacker);
    // An id other than the attacker's counts as a win for the defender, so the stored winner is
    // one of the two fighters.
    const bool attackerWon = attacker.Id == winnerId;
    const std::int32_t winner = attackerWon ? attacker.Id : defender.Id;
    const std::int32_t attackerScore = attackerOffer.at(attackerWon ? "win" : "lose");
    const std::int32_t defenderScore = defenderOffer.at(attackerWon ? "lose" : "win");
    const std::int32_t attackerGold = attackerWon ? GoldPerWin : 0;
    const std::int32_t defenderGold = attackerWon ? 0 : GoldPerWin;
    // The player meets a harder bot after a win and an easier one after a loss.
    const float step = battle.BotDifficultyStep;
    // With a step of 0.1, a difficulty of 0.5 becomes 0.6 after a win and 0.4 after a loss, within
    // the bots' range. A tutorial battle sets its fixed difficulty whatever the result.
    const float nextDifficulty = battle.WasCreatedInTutorial
                                     ? TutorialDifficulty
                                     : std::clamp(battle.BotDifficulty + (attackerWon ? step : -step),
                                                  MinBotDifficulty, MaxBotDifficulty);

    // A score cannot fall below zero: 5 points and an offer of -12 leave 0. The battle row further
    // down still records the full -12.
    command.Execute(
        "UPDATE users SET score = max(0, @score + score), gold = gold + @gold, bot_difficulty = "
        "@attackerBotDifficulty, battle_count = battle_count + 1, battle_won_count = battle_won_count + @won "
        "WHERE id = @userId",
        {{"@score", attackerScore},
         {"@gold", attackerGold},
         {"@attackerBotDifficulty", double{nextDifficulty}},
         {"@won", attackerWon ? 1 : 0},
         {"@userId", attacker.Id}});
    // The opponent is a user as well and gets the same bookkeeping, except for a bot difficulty,
    // which only the attacker's row needs.
    command.Execute(
        "UPDATE users SET score = max(0, @score + score), gold = gold + @gold, battle_count = battle_count + "
        "1, "
        "battle_won_count = battle_won_count + @won WHERE id = @userId",
        {{"@score", defenderScore},
         {"@gold", defenderGold},
         {"@won", attackerWon ? 0 : 1},
         {"@userId", defender.Id}});
    // Whoever won, the generated opponent too, earns the chests.
    const std::int32_t chestId = GenerateWinnerChests(command, winner);
    // Comes after the chests because the row stores the slot chest's id, which is -1 when no slot
    // was free. Setting the state here is what makes a second end be refused.
    command.Execute(
        "UPDATE battles SET winner_id = @winnerId, attacker_score = @attackerScore, attacker_gold = "
        "@attackerGold, defender_score = @defenderScore, defender_gold = @defenderGold, state = 'finished', "
        "ended_at = @endedAt, chest_id = @chestId WHERE id = @battleId",
        {{"@winnerId", winner},
         {"@attackerScore", attackerScore},
         {"@attackerGold", attackerGold},
         {"@defenderScore", defenderScore},
         {"@defenderGold", defenderGold},
         {"@endedAt", endedAt},
         {"@chestId", chestId},
         {"@battleId", battleId}});
    // Read last, since an earlier read would miss the score, gold and chests written above.
    LoadMyData(command, player->Id);
}

// In seconds. A configured wait of 0 makes the callers skip waiting altogether, and without a
// configured one the wait is drawn between 1 and 3.
double StubDataService::BattleWait() {
    return battleWaitSeconds ? *battleWaitSeconds : random->Range(1, 3);
}

// The common path of the battle operations: `steps` yields a battle id, the battle is loaded in
// the same transaction, and the callback gets either the battle or the failure. The callback runs
// after the transaction has ended, so it may start another operation.
void StubDataService::AnswerWithBattle(std::string_view operation,
                                       const std::function<std::int32_t(SqlCommand&)>& steps,
                                       const ResponseCallback<BattleData>& callback) {
    auto battle = std::make_shared<BattleData>();
    Response<BattleData> reply;
    if (RunInTransaction(
            operation,
            [&](SqlCommand& command) {
                const std::int32_t battleId = steps(command);
                // Without a callback nobody reads the battle, so loading it is skipped, but
                // `steps` has already done its work.
                if (callback && !LoadBattle(command, battleId, *battle)) {
                    throw Refusal(BattleNotFound, Which(battleId) + " does not exist");
                }
            },
            reply)) {
        // Replaces the reply only on success; otherwise the callback gets the one that was handed
        // to the transaction.
        reply = Response<BattleData>(battle);
    }
    if (callback) {
        callback(std::move(reply));
    }
}

Engine::Task StubDataService::CreateBattle(std::int32_t playerId, ResponseCallback<BattleData> callback,
                                           std::int32_t overrideScore) {
    Engine::Logger::Log("CreateBattle");
    if (const double wait = BattleWait(); wait > 0) {
        co_await Engine::WaitSeconds(wait);
    }
    // The lambda may capture by reference because it runs before AnswerWithBattle returns, while
    // the coroutine's parameters are still alive.
    AnswerWithBattle(
        "CreateBattle", [&](SqlCommand& command) { return CreateBattle(command, playerId, overrideScore); },
        callback);
}

Engine::Task StubDataService::FinishBattle(std::int32_t battleId, std::int32_t winnerId,
                                           ResponseCallback<BattleData> callback) {
    Engine::Logger::Log("FinishBattle");
    co_await Engine::NextFrame();
    AnswerWithBattle(
        "FinishBattle",
        [&](SqlCommand& command) {
            FinishBattle(command, battleId, winnerId);
            // Returning the id makes the reply carry the battle as it stands after the end, with
            // its winner and state.
            return battleId;
        },
        callback);
}

Engine::Task StubDataService::GetBattle(std::int32_t battleId, ResponseCallback<BattleData> callback) {
    Engine::Logger::Log("GetBattle");
    co_await Engine::NextFrame();
    // A pure read has no effect without a callback, so no transaction is opened for it.
    if (callback) {
        AnswerWithBattle(
            "GetBattle", [&](SqlCommand&) { return battleId; }, callback);
    }
}

// Creates a battle and ends it in the player's favour within one transaction, so either both
// happen or neither does. It has no callback, so the failure is not passed on to the caller.
Engine::Task StubDataService::WinBattle() {
    Engine::Logger::Log("WinBattle");
    if (const double wait = BattleWait(); wait > 0) {
        co_await Engine::WaitSeconds(wait);
    }
    co_await Engine::NextFrame();
    // Fetched after the waits, so that it is the player current at the time of the battle.
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    ReplyEnvelope failure;
    RunInTransaction(
        "WinBattle",
        [&](SqlCommand& command) {
            if (!player) {
                throw MissingPlayerError("no player record to win a battle for");
            }
            // The -1 keeps the player's stored score for choosing the opponent.
            FinishBattle(command, CreateBattle(command, player->Id, -1), player->Id);
        },
        failure);
}

// The reply is one list: the top page first, then the window around the player, with the row
// numbers showing where the second part begins.
Engine::Task StubDataService::Leaderboard(ResponseCallback<UserData> callback) {
    Engine::Logger::Log("Leaderboard");
    co_await Engine::NextFrame();
    if (!callback) {
        co_return;
    }
    const std::shared_ptr<MyData> player = AppServices::CurrentPlayer().MyData();
    std::vector<std::shared_ptr<UserData>> list;
    Response<UserData> reply;
    const auto append = [&](SqlCommand& command, const SqlRows& rows) {
        for (const SqlRow row : rows) {
            auto user = std::make_shared<UserData>();
            StubDataLoader::LoadUserData(*user, command, row);
            list.push_back(std::move(user));
        }
    };
    if (RunInTransaction(
            "Leaderboard",
            [&](SqlCommand& command) {
                if (!player) {
                    throw MissingPlayerError("no player record to rank");
                }
                // Equal scores rank by age, so that both pages agree on every row's place.
                append(command,
                       command.Query(LeaderboardQuery("*", "ORDER BY score DESC, id LIMIT @pageSize"),
                                     {{"@pageSize", LeaderboardPageSize}}));
                // The numbering runs over all users in the inner query, and only then is the
                // player picked out, which gives the rank among everyone.
                const SqlRows own = command.Query(
                    "SELECT row_number FROM (" + LeaderboardQuery("id", "") + ") WHERE id = @userId LIMIT 1",
                    {{"@userId", player->Id}});
                const std::int32_t total = command.Query("SELECT count(*) FROM users")[0].Int("count(*)");
                const std::int32_t offset = WindowOffset(own.empty() ? 0 : own[0].Int("row_number"), total);
                append(command,
                       command.Query(
                           LeaderboardQuery("*", "ORDER BY score DESC, id LIMIT @pageSize OFFSET @offset"),
                           {{"@pageSize", LeaderboardPageSize}, {"@offset", offset}}));
            },
            reply)) {
        // A failure in the second query leaves the top page in `list`, which is then dropped
        // instead of being sent as half an answer.
        reply = Response<UserData>(std::move(list));
    }
    callback(std::move(reply));
}

}  // namespace Velmor
