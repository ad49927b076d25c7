/*
 * Checks battles from creation to payout against a real database file: the tests ask the service
 * to create, finish or read a battle, then compare the reply with rows read back through SQL. The
 * fixture makes one guest, whose row the tests reshape with direct updates before they call the
 * service, so a case's starting state has to be written before Create() or Finish(). The guest
 * begins inside the tutorial, and tests of ordinary battles call EndTutorial() first. Loops over
 * cases share that guest and clear or re-read what an earlier case left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "localbackend/StubDataService.h"
#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Ge;
using ::testing::Le;

// Gives one term a name of its own and hands the others back unchanged, so a test can tell a
// translated trainer name from an untranslated key.
class FakeLocalization : public ILocalization {
public:
    std::string GetTranslation(std::string_view term) const override {
        return term == "TrainerName" ? "Coach Bellamy" : std::string(term);
    }
};

// Battles of a guest of the shipped database against generated opponents.
class BattlesTest : public LocalBackendFixture {
protected:
    // The member initialisers have already made the config when this body runs. It is installed
    // before WakeUp() and CreateGuest(), so that whatever they read comes from the test's config.
    // The ASSERT macros cannot be used in a constructor, so a missing guest is recorded as id -1
    // and shows up in the tests instead.
    BattlesTest() {
        RecordServices::SetRemoteConfig(config);
        WakeUp();
        guest = CreateGuest();
        userId = guest ? guest->Id : -1;
    }

    std::string Id() const { return std::to_string(userId); }
    // Flips the flag directly in the row, without playing the tutorial battles, so no chests or
    // scores come with it.
    void EndTutorial() { Sql("UPDATE users SET is_in_tutorial = 0 WHERE id = " + Id()); }

    // Runs the request to its end and returns its one reply. The default of -1 leaves the
    // opponent's score to follow the player's own, while a value such as 3000 takes the place of
    // the player's score. If no reply arrived the caller gets a default response, so tests assert
    // Success() before they read Result.
    Response<BattleData> Create(std::int32_t overrideScore = -1) {
        Replies<BattleData> replies;
        EXPECT_TRUE(Run(service->CreateBattle(userId, replies.Callback(), overrideScore)));
        return replies.received.empty() ? Response<BattleData>() : replies.Only();
    }
    // A refusal is not a failure of Run(): the request still completes and carries its error in
    // the reply. That is why Run() is checked here and the reply by the caller.
    Response<BattleData> Finish(std::int32_t battleId, std::int32_t winnerId) {
        Replies<BattleData> replies;
        EXPECT_TRUE(Run(service->FinishBattle(battleId, winnerId, replies.Callback())));
        return replies.received.empty() ? Response<BattleData>() : replies.Only();
    }
    // A battle that ended before, outside the tutorial unless said, newest last.
    void Finished(bool won, bool inTutorial = false) {
        // The row is written directly rather than through FinishBattle(), so a history can be laid
        // down without payouts and without touching battle_count. The opponent id 999999 doubles
        // as the winner id of a lost battle.
        Sql("INSERT INTO battles (attacker_id, defender_id, attacker_mech_id, defender_mech_id, arena, "
            "state, "
            "was_created_in_tutorial, bot_difficulty, winner_id) VALUES (" +
            Id() + ", 999999, 0, 0, 'Pradera', 'finished', " + (inTutorial ? "1" : "0") + ", 0, " +
            (won ? Id() : "999999") + ")");
    }
    std::int32_t Streak() {
        // 99 lies outside the range of -3 to 3 that the cases expect, so a transaction that never
        // assigned the result cannot pass for a real streak.
        std::int32_t streak = 99;
        EXPECT_EQ(InTransaction(
                      [&](SqlCommand& command) { streak = StubDataService::getLastStreak(command, userId); }),
                  std::nullopt);
        return streak;
    }
    // Read as a double because UserValue() returns whole numbers, which would lose the fraction of
    // a difficulty such as 0.4.
    double StoredDifficulty(std::int32_t id) const {
        SQLite::Database db = Open();
        return db.execAndGet("SELECT bot_difficulty FROM users WHERE id = " + std::to_string(id)).getDouble();
    }
    // A missing value becomes -999, which none of the tests expect, so the comparison fails with a
    // readable number instead of reading an empty optional.
    std::int64_t UserValue(const std::string& column, std::int32_t id) const {
        return Value("SELECT " + column + " FROM users WHERE id = " + std::to_string(id)).value_or(-999);
    }

    // The same object is handed to RecordServices, so a value that a test puts into config->values
    // later counts for the next call without installing the config again.
    std::shared_ptr<FakeRemoteConfig> config = std::make_shared<FakeRemoteConfig>();
    // The guest as it was created. Later battles do not refresh it, which lets a test compare the
    // gold after a win with the gold at the start.
    std::shared_ptr<MyData> guest;
    std::int32_t userId = -1;
};

// The streak is a signed run length: positive for wins, negative for losses and 0 without a
// finished battle. It is counted back from the newest battle until the result changes, and no
// further than three battles.
TEST_F(BattlesTest, TheStreakIsTheCurrentRunAmongTheLastThreeFinishedBattlesOutsideTheTutorial) {
    struct Case {
        const char* name;
        // Oldest first: 'W' won, 'L' lost, 'w' and 'l' in the tutorial, 'S' started and never finished.
        std::string battles;
        std::int32_t streak;
    };
    // The strings read oldest first, the names newest first. In "WWL" the newest battle is the
    // loss and the win before it ends the run, so the streak is -1. In "LWW" the two newest are
    // wins, which gives 2. In "LWWW" the loss is the fourth battle back and out of reach, so the
    // streak is 3.
    for (const Case& c : std::vector<Case>{{"none", "", 0},
                                           {"one win", "W", 1},
                                           {"win, win, loss (newest first)", "LWW", 2},
                                           {"loss, win, win (newest first)", "WWL", -1},
                                           {"three wins", "WWW", 3},
                                           {"three losses", "LLL", -3},
                                           {"a fourth battle back does not count", "LWWW", 3},
                                           {"tutorial battles do not count", "wwwLL", -2},
                                           {"started battles do not count", "WWSS", 2}}) {
        SCOPED_TRACE(c.name);
        // The streak is read from this table, so rows of the previous case would lengthen or break
        // the next run.
        Sql("DELETE FROM battles");
        for (const char battle : c.battles) {
            if (battle == 'S') {
                ASSERT_TRUE(Create().Success());
            } else {
                // The letter gives the result and its case tells where it was fought: 'l' is a
                // loss inside the tutorial, so it passes false and true.
                Finished(battle == 'W' || battle == 'w', battle == 'w' || battle == 'l');
            }
        }
        EXPECT_EQ(Streak(), c.streak);
    }
}

// Two inputs are set apart here: users.battle_count decides whether there is any difficulty yet,
// and the rows in battles decide the streak. With 29 battles even three wins give 0. From 30 on,
// three wins give the maximum, three losses give -0.2 under a maximum of 0.6, and a streak between
// these draws a value from 0 up to the maximum. A configured maximum of 1.5 is cut to 1, the end
// of the range.
TEST_F(BattlesTest, TheBotDifficultyFollowsTheBattleCountTheStreakAndTheRemoteMaximum) {
    EndTutorial();
    struct Case {
        const char* name;
        std::int32_t battleCount;
        std::string battles;
        double maxDifficulty;
        // A random value in [low, high) when low < high.
        float low;
        float high;
    };
    // Kept as a float so that the double placed in the config narrows back to exactly the bound
    // that the battle's float is compared with.
    const float max = 0.6f;
    for (const Case& c :
         std::vector<Case>{{"before the first battle with difficulty", 29, "WWW", max, 0, 0},
                           {"three wins", 30, "WWW", max, max, max},
                           {"three losses", 30, "LLL", max, -0.2f, -0.2f},
                           {"a mixed record", 30, "WL", max, 0, max},
                           {"a remote maximum beyond the bots' range", 30, "WWW", 1.5, 1, 1}}) {
        SCOPED_TRACE(c.name);
        // The count is written on its own because Finished() adds battle rows without raising it.
        // A case can therefore claim 30 battles while just two or three are in the table.
        Sql("DELETE FROM battles; UPDATE users SET battle_count = " + std::to_string(c.battleCount) +
            " WHERE id = " + Id());
        // The maximum has to be in place before Create(), which fixes the difficulty in the new
        // battle.
        config->values["max_bot_difficulty"] = c.maxDifficulty;
        for (const char battle : c.battles) {
            Finished(battle == 'W');
        }
        const auto reply = Create();
        ASSERT_TRUE(reply.Success());
        const BattleData& battle = *reply.Result;
        // The upper bound is open: a random draw may give 0 but not the maximum itself. Equal
        // bounds mark a case with one exact result.
        if (c.low < c.high) {
            EXPECT_THAT(battle.BotDifficulty, AllOf(Ge(c.low), ::testing::Lt(c.high)));
        } else {
            EXPECT_FLOAT_EQ(battle.BotDifficulty, c.low);
        }
        // Both fighters play it.
        EXPECT_EQ(battle.UserData1->BotDifficulty, battle.BotDifficulty);
        // The opponent's stored row holds -1 instead, as another test checks, so this value has to
        // be filled in from the battle.
        EXPECT_EQ(battle.UserData2->BotDifficulty, battle.BotDifficulty);
    }
}

// The numbers agree with the Elo rule when fractions are rounded away from zero. Against a rival
// 400 above, the expected result is 1/11: a win is worth 59 * 10/11 = 53.6, so 54, and a loss
// costs 59 / 11 = 5.4, so 6. Equal scores split the factor: 29.5 becomes 30 on either side, and a
// factor of 20 gives 10.
TEST_F(BattlesTest, CalculateOfferGivesTheScoreChangesOfTheRatingRule) {
    struct Case {
        const char* name;
        std::int32_t me;
        std::int32_t rival;
        std::int64_t k;
        std::int32_t win;
        std::int32_t lose;
    };
    for (const Case& c : std::vector<Case>{{"equal scores", 1000, 1000, 59, 30, -30},
                                           {"a rival 400 above", 600, 1000, 59, 54, -6},
                                           {"a rival 400 below", 1000, 600, 59, 6, -54},
                                           {"at score 0", 0, 0, 59, 30, -30},
                                           {"the configured factor", 1000, 1000, 20, 10, -10}}) {
        SCOPED_TRACE(c.name);
        // The factor is read from the remote config during the call, so it must be set before
        // CalculateOffer().
        config->values["finish_battle_score_k"] = static_cast<double>(c.k);
        // The offer needs the two scores and no database row, so plain records with nothing but
        // Score set are enough.
        UserData me;
        me.Score = c.me;
        UserData rival;
        rival.Score = c.rival;
        const auto offer = StubDataService::CalculateOffer(me, rival);
        EXPECT_EQ(offer.at("win"), c.win);
        EXPECT_EQ(offer.at("lose"), c.lose);
    }
}

// The streak shifts the opponent in two ways. Its score moves by 54 for each battle of the run, so
// three wins add 162, and a draw from -27 to 26 is added on top. Its mech level moves by the
// streak itself but not below 1: level 2 becomes 5 after three wins, and 2 - 3 = -1 becomes 1
// after three losses.
TEST_F(BattlesTest, TheOpponentFollowsThePlayersScoreStreakMechAndParts) {
    EndTutorial();
    // Parts of different levels, so that each of the opponent's can be told apart.
    Sql("UPDATE user_has_pilots SET level = 3 WHERE user_id = " + Id() +
        "; UPDATE user_has_armors SET level = 2 WHERE user_id = " + Id() +
        "; UPDATE user_has_arms SET level = 4 WHERE user_id = " + Id());
    struct Case {
        const char* name;
        std::string battles;
        std::int32_t score;
        std::int32_t mechLevel;
        std::int32_t lowestScore;
        std::int32_t highestScore;
        std::int32_t opponentMechLevel;
    };
    // The score has no lower limit here: two losses at score 0 put the centre at -108, so the
    // opponent lies between -135 and -82.
    for (const Case& c :
         std::vector<Case>{{"no run", "", 1000, 2, 1000 - 27, 1000 + 26, 2},
                           {"three wins", "WWW", 1000, 2, 1000 + 162 - 27, 1000 + 162 + 26, 5},
                           {"three losses", "LLL", 1000, 2, 1000 - 162 - 27, 1000 - 162 + 26, 1},
                           {"two losses at score 0", "LL", 0, 1, -108 - 27, -108 + 26, 1}}) {
        SCOPED_TRACE(c.name);
        // Both the score and the mech level are reset for each case, since the opponent is derived
        // from the stored rows at the moment of Create().
        Sql("DELETE FROM battles; UPDATE users SET score = " + std::to_string(c.score) + " WHERE id = " +
            Id() + "; UPDATE mechs SET level = " + std::to_string(c.mechLevel) + " WHERE user_id = " + Id());
        for (const char battle : c.battles) {
            Finished(battle == 'W');
        }
        std::set<std::int32_t> scores;
        // The score is random, so one battle would say little about the bounds. The battles are
        // never finished and therefore leave the streak as the case set it up.
        for (int i = 0; i < 12; ++i) {
            const auto reply = Create();
            ASSERT_TRUE(reply.Success());
            const UserData& opponent = *reply.Result->UserData2;
            scores.insert(opponent.Score);
            EXPECT_THAT(opponent.Score, AllOf(Ge(c.lowestScore), Le(c.highestScore)));
            EXPECT_EQ(opponent.MechData->Level, c.opponentMechLevel);
            // A generated opponent has two names: the one shown to the player, and the one that
            // selects its bot profile. They come from different lists, and a missing name becomes
            // an empty string so that the match fails instead of reading an empty optional.
            EXPECT_THAT(StubDataService::DefenderNames, Contains(opponent.RawName().value_or("")));
            EXPECT_THAT(StubDataService::DefenderBotNames, Contains(opponent.BotName.value_or("")));
            EXPECT_TRUE(opponent.IsBot());
            const std::string opponentId = std::to_string(opponent.Id);
            // The opponent is a row in users like the player, so its purse and tutorial flag can
            // be read with the same helpers.
            EXPECT_EQ(UserValue("gold", opponent.Id), 0);
            EXPECT_EQ(UserValue("gems", opponent.Id), 0);
            EXPECT_EQ(UserValue("is_in_tutorial", opponent.Id), 0);
            // The battle's difficulty is carried by the battle and the records in the reply. The
            // opponent's own row keeps -1.
            EXPECT_EQ(StoredDifficulty(opponent.Id), -1);
            EXPECT_EQ(Value("SELECT points FROM mechs WHERE user_id = " + opponentId), 0);
            // The player's part levels, on parts open at the player's rank.
            EXPECT_EQ(opponent.EquippedPilotData->Level, 3);
            EXPECT_EQ(opponent.EquippedArmorData->Level, 2);
            // The leg level was not raised above, so it stays at 1 and shows that the levels are
            // matched part by part.
            EXPECT_EQ(opponent.EquippedLegData->Level, 1);
            EXPECT_EQ(opponent.EquippedArmData->Level, 4);
            // The rank comes from the player's score, not the opponent's. After three wins the
            // opponent's score is 135 to 188 higher, and its parts must still fit the player's
            // rank.
            const std::int32_t rank = UserData::RankFromScore(c.score);
            for (const char* kind : {"pilot", "armor", "leg", "shield", "arm", "cannon"}) {
                // The table name is the kind with an "s" added and the mech's column is the kind
                // with "_id", so the one query covers all six parts.
                EXPECT_LE(
                    Value("SELECT rank_requirement FROM " + std::string(kind) + "s WHERE id = (SELECT " +
                          kind + "_id FROM mechs WHERE user_id = " + opponentId + ")"),
                    rank)
                    << kind;
            }
        }
        // The score is drawn, not fixed.
        EXPECT_GT(scores.size(), 1u);
    }
}

// The override replaces the player's score when the opponent's score is drawn, and nothing else.
// There is no streak, so the draw stays between 2973 and 3026.
TEST_F(BattlesTest, AnOverriddenScoreMovesTheOpponentButNotTheRanksParts) {
    EndTutorial();
    Sql("UPDATE users SET score = 0 WHERE id = " + Id());
    for (int i = 0; i < 8; ++i) {
        const auto reply = Create(3000);
        ASSERT_TRUE(reply.Success());
        const UserData& opponent = *reply.Result->UserData2;
        EXPECT_THAT(opponent.Score, AllOf(Ge(3000 - 27), Le(3000 + 26)));
        // A score of 3000 alone could open later pilots. A requirement of 1 shows that the parts
        // are still chosen for the player's score of 0.
        EXPECT_EQ(Value("SELECT rank_requirement FROM pilots WHERE id = " +
                        std::to_string(opponent.EquippedPilotData->Id)),
                  1);
    }
    // The player's own score stays.
    EXPECT_EQ(UserValue("score", userId), 0);
}

TEST_F(BattlesTest, ABattleRecordCarriesBothFightersTheArenaTheLengthAndTheBattleId) {
    EndTutorial();
    // The battle lasts three seconds longer than the configured length, so 90 gives the 93 checked
    // below.
    config->values["battle_length_in_seconds"] = 90;
    std::set<EnvironmentOptions> arenas;
    for (int i = 0; i < 12; ++i) {
        const auto reply = Create();
        ASSERT_TRUE(reply.Success());
        const BattleData& battle = *reply.Result;
        EXPECT_EQ(battle.LengthInSeconds, 93);
        EXPECT_TRUE(battle.IsLocal);
        EXPECT_FALSE(battle.WasCreatedInTutorial);
        EXPECT_EQ(battle.UserData1->Id, userId);
        EXPECT_TRUE(battle.UserData1->EquippedArmData);
        EXPECT_NE(battle.UserData2->Id, userId);
        // Until the battle is finished the winner is 0 and there is no chest; FinishBattle() fills
        // in both.
        EXPECT_EQ(battle.WinnerId, 0);
        EXPECT_EQ(battle.ChestData, nullptr);
        // Creating a battle also makes it the player's current game, so the id moves on with each
        // round.
        EXPECT_EQ(player->gameId, battle.Id);
        EXPECT_EQ(Text("SELECT state FROM battles WHERE id = " + std::to_string(battle.Id)), "started");
        arenas.insert(battle.Environment);
    }
    // Comparing whole sets demands two things at once: all three arenas come up within the twelve
    // battles, and no other arena does.
    EXPECT_EQ(arenas, (std::set<EnvironmentOptions>{EnvironmentOptions::Pradera, EnvironmentOptions::Savana,
                                                    EnvironmentOptions::Salar}));
}

TEST_F(BattlesTest, ATutorialBattleIsFoughtAtLevelOneAgainstTheTrainerInPradera) {
    // The translation has to be installed before Create(), because the trainer's name is checked
    // on the record that Create() returns.
    RecordServices::SetLocalization(std::make_shared<FakeLocalization>());
    // The stored levels are raised first, so that the level 1 seen in the battle has to come from
    // the tutorial and not from the rows.
    Sql("UPDATE mechs SET level = 4 WHERE user_id = " + Id() + "; UPDATE user_has_arms SET level = 3");
    const auto reply = Create();
    ASSERT_TRUE(reply.Success());
    const BattleData& battle = *reply.Result;
    EXPECT_TRUE(battle.WasCreatedInTutorial);
    EXPECT_EQ(battle.Environment, EnvironmentOptions::Pradera);
    EXPECT_EQ(battle.LengthInSeconds, 63);
    EXPECT_TRUE(battle.IsLocal);
    // The tutorial evens out both sides. Levels, hit points, defence and the cannon's attack are
    // the same for player and trainer, although the two keep different parts.
    for (const UserData* user : {battle.UserData1.get(), battle.UserData2.get()}) {
        SCOPED_TRACE(user->Id);
        EXPECT_EQ(user->MechData->Level, 1);
        EXPECT_EQ(user->MechData->HitPoints, 100);
        EXPECT_EQ(user->EquippedPilotData->Level, 1);
        EXPECT_EQ(user->EquippedShieldData->Defense, 2);
        EXPECT_EQ(user->EquippedArmData->Level, 1);
        EXPECT_EQ(user->EquippedArmData->DamageMultiplier, 1);
        EXPECT_EQ(user->EquippedCannonData->AttackData->Name, "RocketAttack");
    }
    const UserData& trainer = *battle.UserData2;
    // This is the text from FakeLocalization, so the name went through the translation instead of
    // being shown as the key.
    EXPECT_EQ(trainer.Name(), "Coach Bellamy");
    EXPECT_EQ(trainer.EquippedPilotData->Name, "PilotMonkey");
    EXPECT_EQ(trainer.EquippedArmorData->Name, "SpikeArmor");
    EXPECT_EQ(trainer.EquippedLegData->Name, "SpikeLeg");
    EXPECT_EQ(trainer.EquippedShieldData->Name, "ShieldRefrigerator");
    EXPECT_EQ(trainer.EquippedArmData->Name, "SpikeArmAxe");
    EXPECT_EQ(trainer.EquippedArmData->Weapon, PlayerWeapon::Axe);
    EXPECT_EQ(trainer.EquippedCannonData->Name, "CannonFish");
    // The player keeps the name and parts.
    EXPECT_EQ(battle.UserData1->RawName(), "Guest");
    EXPECT_EQ(battle.UserData1->EquippedPilotData->Name, guest->EquippedPilotData->Name);

    ASSERT_TRUE(Finish(battle.Id, userId).Success());
    // An ordinary win would raise the stored difficulty by 0.1. A tutorial battle leaves it at -1.
    EXPECT_EQ(StoredDifficulty(userId), -1);
}

// The player's row runs on from case to case, so the expected values are computed from what is
// stored just before Finish(). The winner id is compared with the player's: any other id, even one
// that belongs to neither fighter, counts as a win for the opponent.
TEST_F(BattlesTest, FinishingPaysTheScoresAndGoldAndTheWinnersChest) {
    EndTutorial();
    Sql("UPDATE users SET score = 1000, gold = 100, battle_count = 40, battle_won_count = 20 WHERE id = " +
        Id());
    struct Case {
        const char* name;
        bool playerWins;
        // The winner id passed: the player's, the opponent's or neither.
        const char* winner;
        float difficulty;
        float nextDifficulty;
    };
    // The next difficulty is the battle's own plus 0.1 after a win and minus 0.1 after a loss,
    // held between -1 and 1. So 0.3 becomes 0.4 or 0.2, while 0.95 stops at 1 and -0.95 at -1.
    for (const Case& c : std::vector<Case>{{"a win", true, "player", 0.3f, 0.4f},
                                           {"a loss", false, "opponent", 0.3f, 0.2f},
                                           {"a winner who is neither fighter", false, "neither", 0.3f, 0.2f},
                                           {"a win at the hardest", true, "player", 0.95f, 1.0f},
                                           {"a loss at the easiest", false, "opponent", -0.95f, -1.0f}}) {
        SCOPED_TRACE(c.name);
        // Without older chests the winner has a free slot and stands at the start of the chest
        // cycle, which is why a silver chest is expected in each case.
        Sql("DELETE FROM chests");
        const auto created = Create();
        ASSERT_TRUE(created.Success());
        const std::int32_t battleId = created.Result->Id;
        const std::int32_t opponentId = created.Result->UserData2->Id;
        // The value is written to the battle and not to the user, because the next difficulty is
        // worked out from the battle that was played.
        Sql("UPDATE battles SET bot_difficulty = " + std::to_string(c.difficulty) +
            " WHERE id = " + std::to_string(battleId));
        const std::int64_t score = UserValue("score", userId);
        const std::int64_t gold = UserValue("gold", userId);
        const std::int64_t count = UserValue("battle_count", userId);
        const std::int64_t won = UserValue("battle_won_count", userId);
        const std::int64_t opponentScore = UserValue("score", opponentId);
        UserData me;
        me.Score = static_cast<std::int32_t>(score);
        UserData rival;
        rival.Score = static_cast<std::int32_t>(opponentScore);
        // Both offers are taken before Finish() changes the scores. Swapping the arguments gives
        // the opponent's view, and the player's "win" goes with the opponent's "lose".
        const auto mine = StubDataService::CalculateOffer(me, rival);
        const auto theirs = StubDataService::CalculateOffer(rival, me);
        const std::string winner = c.winner;
        // 123456 is meant to match neither fighter.
        const std::int32_t winnerId = winner == "player"     ? userId
                                      : winner == "opponent" ? opponentId
                                                             : 123456;

        const auto reply = Finish(battleId, winnerId);
        ASSERT_TRUE(reply.Success());
        const BattleData& battle = *reply.Result;
        const std::int32_t myChange = mine.at(c.playerWins ? "win" : "lose");
        const std::int32_t theirChange = theirs.at(c.playerWins ? "lose" : "win");
        EXPECT_EQ(battle.WinnerId, c.playerWins ? userId : opponentId);
        EXPECT_EQ(battle.UserScore1, myChange);
        EXPECT_EQ(battle.UserScore2, theirChange);
        EXPECT_EQ(battle.UserGold1, c.playerWins ? 5 : 0);
        EXPECT_EQ(battle.UserGold2, c.playerWins ? 0 : 5);
        // No lower limit is needed in this expectation: the player starts at 1000 and a few
        // battles cannot bring the score near 0.
        EXPECT_EQ(UserValue("score", userId), score + myChange);
        EXPECT_EQ(UserValue("gold", userId), gold + (c.playerWins ? 5 : 0));
        EXPECT_EQ(UserValue("battle_count", userId), count + 1);
        EXPECT_EQ(UserValue("battle_won_count", userId), won + (c.playerWins ? 1 : 0));
        // The opponent's row stops at 0, while UserScore2 above reports the full change.
        EXPECT_EQ(UserValue("score", opponentId), std::max<std::int64_t>(0, opponentScore + theirChange));
        EXPECT_EQ(UserValue("gold", opponentId), c.playerWins ? 0 : 5);
        EXPECT_EQ(UserValue("battle_won_count", opponentId), c.playerWins ? 0 : 1);
        // A tolerance is needed because 0.3 and 0.1 have no exact binary form and the difficulty
        // was written as decimal text.
        EXPECT_NEAR(StoredDifficulty(userId), c.nextDifficulty, 1e-6);
        // The winner's slot chest, in the record and in the row.
        ASSERT_NE(battle.ChestData, nullptr);
        EXPECT_EQ(Value("SELECT user_id FROM chests WHERE id = " + std::to_string(battle.ChestData->Id)),
                  c.playerWins ? userId : opponentId);
        EXPECT_EQ(battle.ChestData->Kind, ChestKind::Silver);
        EXPECT_EQ(Value("SELECT chest_id FROM battles WHERE id = " + std::to_string(battleId)),
                  battle.ChestData->Id);
        EXPECT_EQ(Text("SELECT state FROM battles WHERE id = " + std::to_string(battleId)), "finished");
        EXPECT_EQ(Text("SELECT ended_at FROM battles WHERE id = " + std::to_string(battleId)), At(0));
        // The player's record is reloaded.
        EXPECT_EQ(player->record->Score, UserValue("score", userId));
        EXPECT_EQ(player->record->Gold, UserValue("gold", userId));
    }
}

// The reply and the row differ on purpose: UserScore1 reports the loss by the rating rule, and the
// stored score is held at 0, which is still rank 1.
TEST_F(BattlesTest, ALossAtScoreZeroLeavesTheScoreAtZero) {
    EndTutorial();
    Sql("UPDATE users SET score = 0 WHERE id = " + Id());
    const auto created = Create();
    ASSERT_TRUE(created.Success());
    const auto reply = Finish(created.Result->Id, created.Result->UserData2->Id);
    ASSERT_TRUE(reply.Success());
    EXPECT_LT(reply.Result->UserScore1, 0);
    EXPECT_EQ(UserValue("score", userId), 0);
    EXPECT_EQ(player->record->Rank, 1);
}

TEST_F(BattlesTest, ABattleFinishesOnceForItsOwnPlayer) {
    EndTutorial();
    const auto created = Create();
    ASSERT_TRUE(created.Success());
    const std::int32_t battleId = created.Result->Id;
    // This first finish is the valid one. The refused calls below are measured against the state
    // it leaves.
    ASSERT_TRUE(Finish(battleId, userId).Success());
    // Another player's battle.
    Sql("INSERT INTO users (token, name, score, gems, gold, debug, play_time, is_in_tutorial, "
        "bot_difficulty) "
        "VALUES ('other', 'Other', 500, 0, 0, 0, 0, 0, -1)");
    const std::string other = std::to_string(*Value("SELECT max(id) FROM users"));
    // The battle is still 'started', like one that could be finished, so its owner is the reason
    // for the refusal.
    Sql("INSERT INTO battles (attacker_id, defender_id, attacker_mech_id, defender_mech_id, arena, state, "
        "was_created_in_tutorial, bot_difficulty) VALUES (" +
        other + ", " + std::to_string(created.Result->UserData2->Id) + ", 0, 0, 'Salar', 'started', 0, 0)");
    const auto othersBattle = static_cast<std::int32_t>(*Value("SELECT max(id) FROM battles"));
    // Rereads the values on each call, so the same lambda serves before and after a refused
    // request. It covers what a payout would change: scores, gold, the battle count, chests and
    // finished battles.
    const auto snapshot = [&] {
        return std::vector<std::int64_t>{UserValue("score", userId),
                                         UserValue("gold", userId),
                                         UserValue("battle_count", userId),
                                         UserValue("score", created.Result->UserData2->Id),
                                         Count("SELECT count(*) FROM chests"),
                                         Count("SELECT count(*) FROM battles WHERE state = 'finished'")};
    };
    const auto before = snapshot();
    // Counts how often the player's record was replaced. A refused request must not trigger a
    // reload.
    const int installs = player->installs;

    struct Case {
        const char* name;
        std::int32_t battleId;
        std::string code;
    };
    // Someone else's battle gets the same code as an unknown one, so the reply does not reveal
    // that it exists.
    for (const Case& c : std::vector<Case>{{"finished already", battleId, "battle_already_finished"},
                                           {"unknown", 987654, "battle_not_found"},
                                           {"someone else's", othersBattle, "battle_not_found"}}) {
        SCOPED_TRACE(c.name);
        const auto reply = Finish(c.battleId, userId);
        EXPECT_TRUE(reply.HttpError);
        EXPECT_EQ(reply.HttpErrorCode, c.code);
        EXPECT_EQ(reply.Result, nullptr);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(Text("SELECT state FROM battles WHERE id = " + std::to_string(othersBattle)), "started");
    EXPECT_EQ(player->installs, installs);
}

// What FinishBattle() returned has to be stored, not just computed for its reply: the score
// change, the winner and the chest are compared with a fresh read.
TEST_F(BattlesTest, GetBattleReadsABattleAndRefusesAnUnknownOne) {
    EndTutorial();
    const auto created = Create();
    ASSERT_TRUE(created.Success());
    const auto finished = Finish(created.Result->Id, userId);
    ASSERT_TRUE(finished.Success());

    Replies<BattleData> replies;
    ASSERT_TRUE(Run(service->GetBattle(created.Result->Id, replies.Callback())));
    const auto& read = replies.Only();
    ASSERT_TRUE(read.Success());
    EXPECT_EQ(read.Result->WinnerId, userId);
    EXPECT_EQ(read.Result->UserScore1, finished.Result->UserScore1);
    EXPECT_EQ(read.Result->UserData2->Id, created.Result->UserData2->Id);
    ASSERT_NE(read.Result->ChestData, nullptr);
    EXPECT_EQ(read.Result->ChestData->Id, finished.Result->ChestData->Id);
    // This test sets no battle length, and the battle then lasts 63 seconds.
    EXPECT_EQ(read.Result->LengthInSeconds, 63);

    Replies<BattleData> unknown;
    ASSERT_TRUE(Run(service->GetBattle(555555, unknown.Callback())));
    EXPECT_TRUE(unknown.Only().HttpError);
    EXPECT_EQ(unknown.Only().HttpErrorCode, "battle_not_found");
}

// Creating a battle normally adds a row to users for the opponent as well. Both tables are
// counted, so that a refusal which left a stray opponent behind would show.
TEST_F(BattlesTest, ABattleForAPlayerWithoutARowIsAnErrorAndMakesNothing) {
    const std::int64_t users = Count("SELECT count(*) FROM users");
    Replies<BattleData> replies;
    ASSERT_TRUE(Run(service->CreateBattle(424242, replies.Callback(), -1)));
    EXPECT_TRUE(replies.Only().HttpError);
    EXPECT_EQ(replies.Only().HttpErrorCode, "no_player");
    EXPECT_EQ(Count("SELECT count(*) FROM battles"), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM users"), users);
    EXPECT_EQ(player->gameId, -1);
}

// WinBattle() has no callback, so its effects are read from the database and from the reloaded
// record: one finished battle, 5 gold for the win and one slot chest.
TEST_F(BattlesTest, WinBattleMakesAndWinsABattleInOneTransaction) {
    EndTutorial();
    ASSERT_TRUE(Run(service->WinBattle()));
    EXPECT_EQ(Count("SELECT count(*) FROM battles WHERE state = 'finished' AND winner_id = " + Id()), 1);
    EXPECT_EQ(player->record->Gold, guest->Gold + 5);
    EXPECT_GT(player->record->Score, 0);
    EXPECT_EQ(player->gameId, *Value("SELECT id FROM battles"));
    EXPECT_EQ(player->record->SlotChestsData->size(), 1u);

    // Without a player nothing is made at all.
    player->record.reset();
    ASSERT_TRUE(Run(service->WinBattle()));
    EXPECT_EQ(Count("SELECT count(*) FROM battles"), 1);
}

TEST_F(BattlesTest, TheWaitBeforeABattleIsOneOrTwoSecondsUnlessSet) {
    // Just the random source is set, so the wait keeps its default.
    StubDataService::Options options;
    options.Random = std::make_shared<LocalRandom>(Seed);
    auto waiting = std::make_unique<TestedService>(options);
    ASSERT_TRUE(Run(waiting->WakeUp(DatabasePath().string())));
    Replies<BattleData> replies;
    // StartTask() returns a handle, which lets the test step the frames itself and look while the
    // request is still waiting. The service and the replies are declared before it because the
    // task uses both.
    const Engine::TaskHandle handle =
        owner().StartTask(waiting->CreateBattle(userId, replies.Callback(), -1));
    // The headless frames are 1/60 s: well under a second nothing has happened.
    runner->StepUntil([&] { return handle.IsDone(); }, 50);
    EXPECT_TRUE(replies.received.empty());
    // 50 and 120 frames make 170, about 2.8 seconds, which is past the longest wait of two
    // seconds.
    EXPECT_TRUE(runner->StepUntil([&] { return handle.IsDone(); }, 120));
    EXPECT_TRUE(replies.Only().Success());
}

// The reply has twenty rows: the top ten, then ten rows around the player that start no higher
// than row 11 and end no lower than the last row.
TEST_F(BattlesTest, TheLeaderboardShowsTheTopTenAndTenAroundThePlayerEachRowOnce) {
    // 100 users, the guest among them; the others score 9990, 9980, ... 9000.
    for (int k = 1; k <= 99; ++k) {
        Sql("INSERT INTO users (token, name, score, gems, gold, debug, play_time, is_in_tutorial, "
            "bot_difficulty) "
            "VALUES ('t" +
            std::to_string(k) + "', 'user" + std::to_string(k) + "', " + std::to_string(10000 - 10 * k) +
            ", 0, 0, 0, 0, 0, -1)");
    }
    struct Case {
        std::int32_t own;
        // The window below the top ten.
        std::int32_t first;
        std::int32_t last;
    };
    // The window runs from four rows above the player to five below, then is pushed back inside
    // its limits. Row 50 gives 46 to 55 and row 16 gives 12 to 21. Row 15 just reaches 11, so it
    // and the rows above it share the window 11 to 20. Row 98 would end at 103 and gives 91 to
    // 100.
    for (const Case& c : std::vector<Case>{{1, 11, 20},
                                           {5, 11, 20},
                                           {12, 11, 20},
                                           {15, 11, 20},
                                           {16, 12, 21},
                                           {50, 46, 55},
                                           {98, 91, 100},
                                           {100, 91, 100}}) {
        SCOPED_TRACE("own row " + std::to_string(c.own));
        // Just below the user at row own - 1.
        Sql("UPDATE users SET score = " + std::to_string(10000 - 10 * (c.own - 1) - 5) +
            " WHERE id = " + Id());
        Replies<UserData> replies;
        ASSERT_TRUE(Run(service->Leaderboard(replies.Callback())));
        const auto& reply = replies.Only();
        ASSERT_TRUE(reply.Success());
        ASSERT_TRUE(reply.Results.has_value());
        std::vector<std::int32_t> rows;
        std::vector<std::int32_t> expected;
        for (std::int32_t r = 1; r <= 10; ++r) {
            expected.push_back(r);
        }
        for (std::int32_t r = c.first; r <= c.last; ++r) {
            expected.push_back(r);
        }
        // The rows are collected in the order of the reply, so the comparison after the loop also
        // catches a wrong order or a row listed twice.
        for (const auto& user : *reply.Results) {
            rows.push_back(user->RowNumber);
            // Row r scores 10000 - 10 r but for the guest, who sits just below the row above it.
            EXPECT_EQ(user->Score, user->Id == userId
                                       ? 10000 - 10 * (c.own - 1) - 5
                                       : 10000 - 10 * (user->RowNumber - (user->RowNumber > c.own)))
                << user->RowNumber;
            // Both sides are truth values, so this fails if the guest is in another row and also
            // if someone else is in the guest's row.
            EXPECT_EQ(user->Id == userId, user->RowNumber == c.own) << user->RowNumber;
        }
        EXPECT_EQ(rows, expected);
    }
}

// The profiles are looked up in the source tree, so VELMOR_SOURCE_DIR must be set when the test
// runs. A name added to DefenderBotNames needs a file of the same name; the test checks that it
// exists, not what it holds.
TEST_F(BattlesTest, GeneratedOpponentsFightWithTheShippedBotProfiles) {
    // Each bot name selects the recorded play that the app ships.
    const char* source = std::getenv("VELMOR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    for (const std::string_view name : StubDataService::DefenderBotNames) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(source) / "Assets" / "Multiplayer" /
                                            "Resources" / "Bobots" / (std::string(name) + ".json")))
            << name;
    }
}

TEST(DefenderNamesTest, AreLowerCaseWordsOfThreeToFourteenLettersMostlyDistinct) {
    std::set<std::string_view> distinct;
    for (const std::string_view name : StubDataService::DefenderNames) {
        EXPECT_GE(name.size(), 3u) << name;
        EXPECT_LE(name.size(), 14u) << name;
        // The plain range check also refuses spaces, digits, capitals and bytes outside ASCII.
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            << name;
        distinct.insert(name);
    }
    // Repeated names are allowed in the list, but the number of different ones is fixed. Adding or
    // removing a name can mean changing this figure.
    EXPECT_EQ(distinct.size(), 745u);
}

}  // namespace
}  // namespace Velmor::Testing
