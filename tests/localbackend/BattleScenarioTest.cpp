/*
 * Plays a new guest through twenty battles against the local backend and compares the player's
 * record, the replies and the database after each one. Expected values are computed in the test
 * from snapshots taken before a battle and from its own running counts of wins, streak and chest
 * turns. Afterwards it checks the leaderboard, then restarts twice: once over the same database,
 * and once with the database deleted, so that the player must come back from the save file. The
 * two restores are compared through Profile, a plain copy of the player's state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/SaveManager.h"
#include "core/RandomGenerator.h"
#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::AllOf;
using ::testing::Ge;
using ::testing::Le;

// In seconds, so the 1.5 hours before each battle are 5400 on the test clock.
constexpr double Hour = 3600;

// What a restart must bring back of the player.
struct Profile {
    std::optional<std::string> Name;
    std::int32_t Score;
    std::int32_t Gold;
    std::int32_t Gems;
    bool IsInTutorial;
    std::int32_t MechLevel;
    std::int32_t MechPoints;
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> Pilots;
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> Arms;
    std::int32_t EquippedPilot;
    std::int32_t EquippedArm;
    std::vector<std::tuple<ChestKind, std::int32_t, bool>> SlotChests;
    std::int32_t CrownWins;

    // Copies values out of the record, so the result stays valid and unchanged when the record is
    // modified or replaced by a restart.
    static Profile Of(const MyData& record) {
        Profile profile{record.RawName(),
                        record.Score,
                        record.Gold,
                        record.Gems,
                        record.IsInTutorial,
                        record.MechData->Level,
                        record.MechData->AccPoints,
                        {},
                        {},
                        record.EquippedPilotData->Id,
                        record.EquippedArmData->Id,
                        {},
                        record.CrownChestData ? record.CrownChestData->BattlesWon : -1};
        for (const auto& part : *record.PilotsData) {
            profile.Pilots.emplace_back(part->Id, part->Level, part->AccPoints);
        }
        for (const auto& part : *record.ArmsData) {
            profile.Arms.emplace_back(part->Id, part->Level, part->AccPoints);
        }
        // Sorted so that parts loaded in another order still compare equal. The slot chests are
        // left as they come, so their order has to survive as well.
        std::sort(profile.Pilots.begin(), profile.Pilots.end());
        std::sort(profile.Arms.begin(), profile.Arms.end());
        for (const auto& chest : *record.SlotChestsData) {
            profile.SlotChests.emplace_back(chest->Kind, chest->Slot, chest->Locked());
        }
        return profile;
    }
    bool operator==(const Profile&) const = default;
};

class BattleScenarioTest : public LocalBackendFixture {
protected:
    // Goes through player on every call, so after a reload it gives the record that is current
    // then; a reference kept from before may not be.
    MyData& Me() const { return *player->record; }

    // Opens the player's slot chests that are ready and starts the timer of a locked one when none
    // runs, as a player between battles does.
    void TendChests() {
        for (;;) {
            std::optional<std::int32_t> ready;
            std::optional<std::int32_t> locked;
            bool running = false;
            // Remembers the first ready and the first locked chest by id and acts only after the
            // loop, because opening a chest changes the list being walked.
            for (const auto& chest : *Me().SlotChestsData) {
                if (chest->Ready() && !ready) {
                    ready = chest->Id;
                }
                if (chest->Locked() && !locked) {
                    locked = chest->Id;
                }
                running = running || chest->Unlocking();
            }
            if (ready) {
                ASSERT_TRUE(OpenChest(*ready).Success());
                ++opened;
                // Scans again from the start, since the list has changed and further chests may be
                // ready. The loop ends when none is ready; at most one timer is started per call,
                // and only when no other is running.
                continue;
            }
            if (locked && !running) {
                Replies<ChestData> replies;
                ASSERT_TRUE(Run(service->StartUnlockChest(Chest(*locked), replies.Callback())));
                ASSERT_TRUE(replies.Only().Success());
            }
            return;
        }
    }

    int opened = 0;
};

TEST_F(BattleScenarioTest, TwentyBattlesMoveScoreGoldChestsAndTheLeaderboardAndARestartBringsThePlayerBack) {
    WakeUp();
    ASSERT_NE(CreateGuest(), nullptr);
    const std::int32_t me = Me().Id;
    // The player's results, drawn from their own seed: about two wins in three.
    RandomGenerator results(2024);
    // Results outside the tutorial, newest last.
    std::vector<bool> history;
    std::int32_t wins = 0;
    std::int32_t crownWins = 0;
    // Counts chests taken from the cycle, so it moves only on wins outside the tutorial that found
    // a free slot.
    std::size_t cycleTurn = 0;
    for (int number = 1; number <= 20; ++number) {
        SCOPED_TRACE("battle " + std::to_string(number));
        clock->Advance(1.5 * Hour);
        TendChests();
        // The snapshots come after the chests are tended, since opening one can change the
        // player's gold, and before the battle, which changes the record in place.
        const std::int32_t score = Me().Score;
        const std::int32_t gold = Me().Gold;
        const std::int32_t battleCount = Me().BattleCount;
        const bool inTutorial = Me().IsInTutorial;
        const std::size_t closedSlotChests = Me().SlotChestsData->size();
        // Signed length of the current run over at most the last three results: win, win after a
        // loss gives +2, four wins give +3, a single loss after a win gives -1. The walk goes from
        // the newest result back and stops at the first one of the other kind.
        std::int32_t streak = 0;
        for (auto result = history.rbegin(); result != history.rend() && result - history.rbegin() < 3;
             ++result) {
            if (streak != 0 && (*result != (streak > 0))) {
                break;
            }
            streak += *result ? 1 : -1;
        }

        Replies<BattleData> created;
        ASSERT_TRUE(Run(service->CreateBattle(me, created.Callback(), -1)));
        ASSERT_TRUE(created.Only().Success());
        const BattleData& battle = *created.Only().Result;
        EXPECT_EQ(player->gameId, battle.Id);
        EXPECT_EQ(battle.WasCreatedInTutorial, inTutorial);
        // Fewer battles than the first with a difficulty.
        EXPECT_EQ(battle.BotDifficulty, 0);
        const UserData& opponent = *battle.UserData2;
        // Each step of the streak moves the opponent by 54 points, within a band of 54 values. A
        // player at 100 with a streak of +2 meets someone between 181 and 234.
        EXPECT_THAT(opponent.Score, AllOf(Ge(score + streak * 54 - 27), Le(score + streak * 54 + 26)));
        // The opponent's mech follows the streak too but never falls below level 1: a level 1
        // player on a streak of -2 would otherwise get -1.
        EXPECT_EQ(Value("SELECT level FROM mechs WHERE user_id = " + std::to_string(opponent.Id)),
                  std::max(1, streak + Me().MechData->Level));

        const bool won = results.Range(0, 3) < 2;
        const std::int32_t opponentId = opponent.Id;
        Replies<BattleData> finished;
        ASSERT_TRUE(Run(service->FinishBattle(battle.Id, won ? me : opponentId, finished.Callback())));
        ASSERT_TRUE(finished.Only().Success());
        const BattleData& result = *finished.Only().Result;
        if (won) {
            ++wins;
            EXPECT_THAT(result.UserScore1, AllOf(Ge(1), Le(59)));
        } else {
            EXPECT_THAT(result.UserScore1, AllOf(Ge(-59), Le(-1)));
        }
        // The reply carries the full change, but the stored score stops at zero: 10 points and a
        // change of -30 leave 0.
        EXPECT_EQ(Me().Score, std::max(0, score + result.UserScore1));
        EXPECT_EQ(Me().Gold, gold + (won ? 5 : 0));
        EXPECT_EQ(Me().BattleCount, battleCount + 1);
        EXPECT_EQ(Me().BattleWonCount, wins);

        // A win brings a slot chest while a slot is free: wood in the tutorial, then the cycle's.
        if (won && closedSlotChests < 3) {
            ASSERT_NE(result.ChestData, nullptr);
            EXPECT_EQ(result.ChestData->Kind,
                      inTutorial ? ChestKind::Wood : StubDataService::ChestCycle[cycleTurn++ % 20]);
            EXPECT_EQ(Me().SlotChestsData->size(), closedSlotChests + 1);
        } else if (won) {
            EXPECT_EQ(result.ChestData, nullptr);
        } else if (result.ChestData) {
            // After a loss the chest in the reply belongs to the winner, so it must be stored
            // under the opponent and not the player.
            EXPECT_EQ(Value("SELECT user_id FROM chests WHERE id = " + std::to_string(result.ChestData->Id)),
                      opponentId);
        }
        // The third win ends the tutorial; from then on the free chest waits and each win counts for the
        // crown chest.
        EXPECT_EQ(Me().IsInTutorial, wins < 3);
        // Reads the flag as it is now, so the win that ends the tutorial already counts: after
        // three wins the crown chest stands at 1, after nine at 7, where it stays.
        if (won && !Me().IsInTutorial) {
            crownWins = std::min(7, crownWins + 1);
        }
        if (!Me().IsInTutorial) {
            EXPECT_NE(Me().FreeChestData, nullptr);
            ASSERT_NE(Me().CrownChestData, nullptr);
            EXPECT_EQ(Me().CrownChestData->BattlesWon, crownWins);
        }
        // Uses the flag from before the battle, so the win that ends the tutorial is left out of
        // the streak.
        if (!inTutorial) {
            history.push_back(won);
        }
    }
    // Guards the scenario itself: with too few wins or opened chests, the checks inside the
    // branches above would have passed without testing much.
    EXPECT_GE(wins, 10);
    EXPECT_GE(opened, 3);
    EXPECT_GT(cycleTurn, 0u);

    // The leaderboard: the player and the twenty opponents, each once, in score order.
    Replies<UserData> board;
    ASSERT_TRUE(Run(service->Leaderboard(board.Callback())));
    ASSERT_TRUE(board.Only().Success());
    const auto& rows = *board.Only().Results;
    const std::int64_t users = Count("SELECT count(*) FROM users");
    // Twenty battles brought twenty new opponents, which makes 21 users with the player, while the
    // board returns 20 rows.
    EXPECT_EQ(users, 21);
    ASSERT_EQ(rows.size(), 20u);
    std::int32_t ownRow = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(rows[i]->RowNumber, rows[i - 1]->RowNumber);
            EXPECT_LE(rows[i]->Score, rows[i - 1]->Score);
        }
        if (rows[i]->Id == me) {
            ownRow = rows[i]->RowNumber;
            EXPECT_EQ(rows[i]->Score, Me().Score);
        }
    }
    // The rank is one more than the number of users ahead, where equal scores rank by lower id:
    // two higher scores and one tie with a lower id give row 4. If the player were not on the
    // board, ownRow would still be 0 and this would fail.
    EXPECT_EQ(ownRow, 1 + Count("SELECT count(*) FROM users WHERE score > " + std::to_string(Me().Score) +
                                " OR (score = " + std::to_string(Me().Score) + " AND id < " +
                                std::to_string(me) + ")"));

    // A restart over the same database reloads the same player by the saved token.
    const Profile last = Profile::Of(Me());
    const std::int32_t battles = Me().BattleCount;
    Restart();
    ownerComponent = nullptr;
    // Another seed than before the restart, so equal profiles must come from stored data and not
    // from repeated random draws.
    service = NewService(Seed + 1);
    WakeUp();
    Reload();
    EXPECT_EQ(Me().Id, me);
    EXPECT_EQ(Me().BattleCount, battles);
    EXPECT_TRUE(Profile::Of(Me()) == last);

    // With the database lost, the start-up builds the player again from the save file.
    Restart();
    ownerComponent = nullptr;
    // The service is released before its database files are deleted, so that it does not hold them
    // open. The write-ahead log and shared-memory files go too; remove() does not fail if one of
    // them is already gone.
    service.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(DatabasePath().string() + suffix);
    }
    service = NewService(Seed + 2);
    WakeUp();
    Replies<ConfigData> config;
    ASSERT_TRUE(Run(service->GetConfig(config.Callback())));
    // The new database does not know the saved token, so the call is answered with an
    // authentication error. Creating a guest after that restores the saved player instead of
    // starting a fresh one.
    EXPECT_TRUE(config.Only().AuthError);
    ASSERT_NE(CreateGuest(), nullptr);
    EXPECT_TRUE(Profile::Of(Me()) == last);
    // The restored record and the save file must agree on the token, or the next start could not
    // sign in with what was saved.
    EXPECT_EQ(Me().Token, SaveManager::Current().MyData->Token);
}

}  // namespace
}  // namespace Velmor::Testing
