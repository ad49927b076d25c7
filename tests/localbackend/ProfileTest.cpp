/*
 * Checks how a player's profile is created, restored from the save game, repaired, renamed and
 * equipped, and how those operations behave when they fail. Most tests create a guest, alter rows
 * with direct SQL, run one service call to its end and compare the reply, the stored rows and the
 * installed record. Reloading is the shared path behind them: it reads the record, installs it in
 * the app, counts play time and at times writes the save game. The last two tests cover the
 * transaction around an operation, which keeps all of its changes or none, even when operations
 * are nested.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/SaveManager.h"
#include "tests/localbackend/LocalBackendFixture.h"

namespace Velmor::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ProfileTest : public LocalBackendFixture {
protected:
    // Only wakes the service. Guests are made in the tests, because several of them check the
    // creation itself or what it finds saved.
    ProfileTest() { WakeUp(); }

    // Reads the mech row instead of the loaded record, so a test can tell a stored change from one
    // made in memory only. Gives -1 when the user has no mech row.
    std::int64_t EquippedId(std::int32_t userId, const std::string& kind) const {
        return Value("SELECT " + kind + "_id FROM mechs WHERE user_id = " + std::to_string(userId))
            .value_or(-1);
    }

    template <typename T>
    Response<T> Equip(std::int32_t partId) {
        // Only the id is filled in. Level, name and cards in the reply must therefore come from
        // the database, not from the part passed in.
        auto part = std::make_shared<T>();
        part->Id = partId;
        Replies<T> replies;
        // EXPECT is used because the fatal ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_TRUE(Run(service->Equip(std::shared_ptr<const T>(part), replies.Callback())));
        return replies.Only();
    }
};

// Walks through everything a new guest should have, then checks that one creation led to one
// install and one save.
TEST_F(ProfileTest, CreateUserMakesAGuestWithOneEquippedPartOfEachKind) {
    const auto record = CreateGuest();
    ASSERT_NE(record, nullptr);

    EXPECT_EQ(record->RawName(), "Guest");
    EXPECT_EQ(record->Gold, 100);
    EXPECT_EQ(record->Gems, 100);
    EXPECT_EQ(record->Score, 0);
    EXPECT_EQ(record->Rank, 1);
    EXPECT_TRUE(record->IsInTutorial);
    EXPECT_FALSE(record->Debug);
    EXPECT_FALSE(record->BotName.has_value());
    EXPECT_EQ(record->BotDifficulty, -1.0f);
    ASSERT_TRUE(record->Token.has_value());
    // The length and the two closing equals signs fit 16 bytes in Base64: five groups of three
    // bytes and one left over make six groups of four characters, the last one padded twice.
    EXPECT_EQ(record->Token->size(), 24u);
    EXPECT_TRUE(record->Token->ends_with("=="));
    EXPECT_EQ(record->MechData->Level, 1);
    EXPECT_EQ(record->MechData->AccPoints, 0);
    EXPECT_EQ(record->MechData->PointsToUpgrade, 20);
    EXPECT_EQ(record->MechData->HitPoints, 100.0f);

    // Generic in its parameters because every kind has its own part type. The name given serves as
    // the column prefix in mechs and, with an s, as the catalog table.
    const auto checkKind = [&](const std::string& kind, const auto& owned, const auto& equipped,
                               const auto& all) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(owned.has_value());
        ASSERT_EQ(owned->size(), 1u);
        const auto& part = *owned->front();
        EXPECT_EQ(part.Level, 1);
        EXPECT_EQ(part.AccPoints, 1);
        EXPECT_EQ(part.Points, 1);
        EXPECT_EQ(part.PointsToUpgrade, 2);
        // The single part owned must also be the one equipped, both in the loaded record and in
        // the mech row.
        EXPECT_EQ(equipped->Id, part.Id);
        EXPECT_EQ(EquippedId(record->Id, kind), part.Id);
        EXPECT_LE(Value("SELECT rank_requirement FROM " + kind + "s WHERE id = " + std::to_string(part.Id)),
                  1);
        EXPECT_EQ(all->size(), 10u);
    };
    checkKind("pilot", record->PilotsData, record->EquippedPilotData, record->AllPilotsData);
    checkKind("armor", record->ArmorsData, record->EquippedArmorData, record->AllArmorsData);
    checkKind("leg", record->LegsData, record->EquippedLegData, record->AllLegsData);
    checkKind("shield", record->ShieldsData, record->EquippedShieldData, record->AllShieldsData);
    checkKind("arm", record->ArmsData, record->EquippedArmData, record->AllArmsData);
    checkKind("cannon", record->CannonsData, record->EquippedCannonData, record->AllCannonsData);
    // The arm fights as its catalog says.
    EXPECT_EQ(record->EquippedArmData->AttackData->Name, "Grab");
    EXPECT_THAT(record->EquippedArmData->LightAttackChain(),
                ElementsAre(PlayerAction::Attack1, PlayerAction::Attack2, PlayerAction::Attack3));
    EXPECT_THAT(
        record->EquippedArmData->HeavyAttackChain(),
        ElementsAre(PlayerAction::HeavyAttack1, PlayerAction::HeavyAttack2, PlayerAction::HeavyAttack3));
    EXPECT_TRUE(record->SlotChestsData->empty());
    EXPECT_EQ(record->CrownChestData, nullptr);
    EXPECT_TRUE(record->ShopMechItemsData->empty());

    // Installed once, the same record in the app and in the save game, and saved with the cloud copy.
    EXPECT_EQ(player->installs, 1);
    // Pointer comparisons: the app and the save game hold the very object the reply carried, not
    // equal copies, so a later change through one is seen by the others.
    EXPECT_EQ(player->record, record);
    EXPECT_EQ(SaveManager::Current().MyData, record);
    // The reload at the end of the creation counts as the first step of play time.
    EXPECT_EQ(SaveManager::Current().PlayTime, 1.0f);
    EXPECT_EQ(gameServices->saves.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(SaveManager::SaveGamePath()));
}

// Start conditions must match for the draws to match, so the database file goes, a new service
// starts with the same default seed, and the saved record is cleared. Left in place, that record
// would be rebuilt and its parts kept without drawing.
TEST_F(ProfileTest, TheSameSeedDrawsTheSameStartingParts) {
    const auto first = CreateGuest();
    std::filesystem::remove(DatabasePath());
    service = NewService();
    WakeUp();
    SaveManager::Current().MyData.reset();
    const auto second = CreateGuest();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Token, second->Token);
    EXPECT_EQ(first->EquippedPilotData->Id, second->EquippedPilotData->Id);
    EXPECT_EQ(first->EquippedArmData->Id, second->EquippedArmData->Id);
    EXPECT_EQ(first->EquippedCannonData->Id, second->EquippedCannonData->Id);
}

// A saved record takes precedence over the name passed in: the user comes back with the saved
// name, score, money and mech, although "Guest" is asked for.
TEST_F(ProfileTest, CreateUserRebuildsTheSavedRecord) {
    const auto earlier = CreateGuest();
    ASSERT_NE(earlier, nullptr);
    // An older row of the same token, written with blanks around it.
    Sql("UPDATE users SET token = ' saved-token ' WHERE id = " + std::to_string(earlier->Id));
    auto saved = StorableAccount();
    saved->Token = "saved-token";
    // Both kinds of quotes would break a statement put together from plain text, so the name also
    // shows that it reaches the database unharmed.
    saved->SetRawName("O'Brien \"Rusty\"");
    saved->Score = 900;
    saved->Gems = 7;
    saved->Gold = 8;
    saved->IsInTutorial = false;
    saved->MechData->Level = 3;
    saved->MechData->AccPoints = 50;
    SaveManager::Current().MyData = saved;

    Replies<MyData> replies;
    ASSERT_TRUE(Run(service->CreateUser("Guest", replies.Callback())));
    const auto record = replies.Only().Result;
    ASSERT_NE(record, nullptr);

    // The older row was found despite the blanks around its token and was replaced, so one user is
    // left and not two.
    EXPECT_EQ(Count("SELECT count(*) FROM users"), 1);
    // Ids are never handed out twice, even for the row just deleted.
    EXPECT_GT(record->Id, earlier->Id);
    EXPECT_EQ(record->Token, "saved-token");
    EXPECT_EQ(record->RawName(), "O'Brien \"Rusty\"");
    EXPECT_EQ(record->Score, 900);
    // Derived from the score of 900 while loading.
    EXPECT_EQ(record->Rank, 3);
    EXPECT_EQ(record->Gems, 7);
    EXPECT_EQ(record->Gold, 8);
    EXPECT_FALSE(record->IsInTutorial);
    EXPECT_EQ(record->MechData->Level, 3);
    EXPECT_EQ(record->MechData->AccPoints, 50);
    // AccPoints counts everything ever earned and Points what is left at the current level: of 50
    // points, 40 went into reaching level 3, which leaves 10.
    EXPECT_EQ(record->MechData->Points, 10);
}

// A mech that refers to a pilot the player does not own is put right while loading. The repair has
// to reach the database, or the second reload would find the fault and log it again.
TEST_F(ProfileTest, ABrokenEquippedPartIsRepairedOnce) {
    const auto record = CreateGuest();
    ASSERT_NE(record, nullptr);
    const std::int32_t owned = record->EquippedPilotData->Id;
    // Any id except the owned one will do. A new guest has a single pilot, so 9 or 10 is certain
    // to be one it lacks.
    const std::int32_t notOwned = owned == 10 ? 9 : 10;
    Sql("UPDATE mechs SET pilot_id = " + std::to_string(notOwned));

    for (int reload = 0; reload < 2; ++reload) {
        Replies<ConfigData> replies;
        ASSERT_TRUE(Run(service->GetConfig(replies.Callback())));
        EXPECT_TRUE(replies.Only().Success());
    }
    EXPECT_EQ(TimesLogged("Pilot was broken, fixing it!"), 1u);
    EXPECT_EQ(player->record->EquippedPilotData->Id, owned);
    EXPECT_EQ(EquippedId(record->Id, "pilot"), owned);
}

// Play time grows with every reload, whether or not the save game is written, so both are checked
// at each step.
TEST_F(ProfileTest, ReloadsWriteTheSaveGameAtMostOnceAMinute) {
    ASSERT_NE(CreateGuest(), nullptr);
    struct Step {
        double secondsLater;
        std::size_t saves;
    };
    // The first reload of the run wrote; the next write comes more than a minute after it.
    const std::vector<Step> steps{{30, 1}, {30, 1}, {1, 2}, {10, 2}};
    float playTime = 1;
    for (const Step& step : steps) {
        clock->Advance(step.secondsLater);
        Replies<ConfigData> replies;
        ASSERT_TRUE(Run(service->GetConfig(replies.Callback())));
        ASSERT_TRUE(replies.Only().Success());
        EXPECT_EQ(gameServices->saves.size(), step.saves);
        EXPECT_EQ(SaveManager::Current().PlayTime, ++playTime);
    }
}

// Asking for a part the player lacks is no error: the reply succeeds with an empty part of id 0,
// and the mech keeps its pilot. Callers have to look at the id to tell the two outcomes apart.
TEST_F(ProfileTest, EquipChangesTheMechOnlyForAnOwnedPart) {
    const auto record = CreateGuest();
    ASSERT_NE(record, nullptr);
    const std::int32_t first = record->EquippedPilotData->Id;
    // A rare pilot the player owns at level 3 with 9 cards.
    const std::int32_t owned = 4;
    Sql("INSERT INTO user_has_pilots (user_id, pilot_id, level, points) VALUES (" +
        std::to_string(record->Id) + ", 4, 3, 9)");

    const Response<PilotData> unowned = Equip<PilotData>(first == 10 ? 9 : 10);
    EXPECT_TRUE(unowned.Success());
    ASSERT_NE(unowned.Result, nullptr);
    EXPECT_EQ(unowned.Result->Id, 0);
    EXPECT_EQ(EquippedId(record->Id, "pilot"), first);

    const Response<PilotData> equipped = Equip<PilotData>(owned);
    EXPECT_TRUE(equipped.Success());
    ASSERT_NE(equipped.Result, nullptr);
    EXPECT_EQ(equipped.Result->Id, owned);
    EXPECT_EQ(equipped.Result->Name, "PilotFox");
    EXPECT_EQ(equipped.Result->Level, 3);
    // The row holds all 9 cards ever collected. The levels up to 3 used 4 of them, which leaves 5
    // of the 8 needed for the next one.
    EXPECT_EQ(equipped.Result->Points, 5);
    EXPECT_EQ(equipped.Result->PointsToUpgrade, 8);
    EXPECT_EQ(equipped.Result->GoldToUpgrade, 200);
    EXPECT_EQ(EquippedId(record->Id, "pilot"), owned);
    EXPECT_EQ(player->record->EquippedPilotData->Id, owned);
    // Each equip reloaded and installed the record.
    EXPECT_EQ(player->installs, 3);
}

// Uses text that would end a string literal or add a statement if it were pasted into SQL. It must
// come back unchanged, and the users table must still be there for the counts below.
TEST_F(ProfileTest, NamesAndTokensAreStoredAsGiven) {
    const auto record = CreateGuest();
    ASSERT_NE(record, nullptr);
    const std::string name = "Robert'); DROP TABLE users;--";
    Replies<MyData> renamed;
    ASSERT_TRUE(Run(service->SendUserName(name, renamed.Callback())));
    ASSERT_TRUE(renamed.Only().Success());
    EXPECT_EQ(renamed.Only().Result->RawName(), name);
    EXPECT_EQ(player->record->RawName(), name);

    // The argument order differs between the two forms: here the new token comes first and the
    // current one second, while the form below takes the user id first and then the new token.
    ASSERT_TRUE(Run(service->PatchUserToken("remote-token", *record->Token)));
    EXPECT_EQ(Count("SELECT count(*) FROM users WHERE token = 'remote-token'"), 1);
    ASSERT_TRUE(Run(service->PatchUserToken(record->Id, "it's-mine")));
    EXPECT_EQ(
        Count("SELECT count(*) FROM users WHERE token = 'it''s-mine' AND id = " + std::to_string(record->Id)),
        1);
}

// Breaks an operation at three points: in the middle of its statements, while reloading after its
// change, and before it has a player. In each case the caller gets an error code without a result,
// and rows, save game, play time and installs stay as they were.
TEST_F(ProfileTest, AFailingOperationKeepsNothingAndAnswersWithTheFailure) {
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::function<Engine::Task(ResponseCallback<MyData>)> start;
        std::string code;
    };
    // The lambdas capture only this and read the service and player when they run, which matters
    // because the loop replaces the service for every case. The chest with the currency 'coins'
    // makes loading fail after the rename has been written, so the rename has to be rolled back.
    const std::vector<Case> cases{
        {"a statement fails midway",
         [this] {
             Sql("DROP TABLE user_has_cannons");
             SaveManager::Current().MyData.reset();
         },
         [this](ResponseCallback<MyData> cb) { return service->CreateUser("Guest", std::move(cb)); },
         std::string(StubDataService::DatabaseError)},
        {"a row the loaders cannot read",
         [this] {
             Sql("INSERT INTO chests (user_id, kind, slot, cost_currency) VALUES (" +
                 std::to_string(player->record->Id) + ", 'wood', 0, 'coins')");
         },
         [this](ResponseCallback<MyData> cb) { return service->SendUserName("Renamed", std::move(cb)); },
         std::string(StubDataService::BadRow)},
        {"no current player", [this] { player->record.reset(); },
         [this](ResponseCallback<MyData> cb) { return service->SendUserName("Renamed", std::move(cb)); },
         std::string(StubDataService::NoPlayer)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a whole database again, since the first one drops a table. The new
        // service wakes up on the empty path before a guest is made.
        std::filesystem::remove(DatabasePath());
        service = NewService();
        WakeUp();
        SaveManager::Current().MyData.reset();
        ASSERT_NE(CreateGuest(), nullptr);
        const std::int64_t users = Count("SELECT count(*) FROM users");
        c.prepare();
        // Taken after prepare, so whatever the setup did is not blamed on the operation. The log
        // is emptied for the same reason.
        const int installs = player->installs;
        const std::size_t saves = gameServices->saves.size();
        const float playTime = SaveManager::Current().PlayTime;
        log.clear();

        Replies<MyData> replies;
        ASSERT_TRUE(Run(c.start(replies.Callback())));

        const Response<MyData>& reply = replies.Only();
        EXPECT_TRUE(reply.HttpError);
        EXPECT_FALSE(reply.AuthError);
        EXPECT_EQ(reply.HttpErrorCode, c.code);
        EXPECT_EQ(reply.Result, nullptr);
        EXPECT_EQ(Count("SELECT count(*) FROM users"), users);
        EXPECT_EQ(Count("SELECT count(*) FROM users WHERE name = 'Renamed'"), 0);
        EXPECT_EQ(player->installs, installs);
        EXPECT_EQ(gameServices->saves.size(), saves);
        EXPECT_EQ(SaveManager::Current().PlayTime, playTime);
        EXPECT_THAT(Lines(Engine::LogType::Error), testing::Contains(HasSubstr("failed and kept nothing")));
    }
}

// Exposes the transaction to nest operations in it.
class NestingService : public StubDataService {
public:
    using StubDataService::RunInTransaction;
    using StubDataService::StubDataService;
};

// A nested operation has no commit of its own. Three writes or failures meet in one transaction:
// the outer gold update, a task that changes the token, and an inner step that may throw.
TEST_F(ProfileTest, AnOperationStartedInsideAnotherJoinsItsTransaction) {
    const auto record = CreateGuest();
    ASSERT_NE(record, nullptr);
    struct Case {
        std::string name;
        bool outerFails;
        bool innerFails;
    };
    for (const Case& c : std::vector<Case>{{"both succeed", false, false},
                                           {"the outer one fails", true, false},
                                           {"the inner one fails", false, true}}) {
        SCOPED_TRACE(c.name);
        // Puts the row back to a known state, as the case that succeeds changes both columns for
        // good.
        Sql("UPDATE users SET gold = 100, token = 'before'");
        NestingService nesting(StubDataService::Options{std::make_shared<LocalRandom>(Seed), {}, 0.0});
        ASSERT_TRUE(Run(nesting.WakeUp(DatabasePath().string())));
        ReplyEnvelope outer;
        ReplyEnvelope inner;
        const bool kept = nesting.RunInTransaction(
            "Outer",
            [&](SqlCommand& command) {
                command.Execute("UPDATE users SET gold = 999");
                // Started while the outer transaction is open, so its change of the token must
                // disappear along with the gold when any part fails.
                owner().StartTask(nesting.PatchUserToken(record->Id, "after"));
                nesting.RunInTransaction(
                    "Inner",
                    [&](SqlCommand&) {
                        if (c.innerFails) {
                            throw std::runtime_error("inner failure");
                        }
                    },
                    inner);
                if (c.outerFails) {
                    throw std::runtime_error("outer failure");
                }
            },
            outer);
        // A failure of the inner step spoils the whole even though the outer function runs on and
        // returns normally: kept is false and the outer reply reports an error.
        const bool whole = !c.outerFails && !c.innerFails;
        EXPECT_EQ(kept, whole);
        EXPECT_EQ(outer.HttpError, !whole);
        // Reports only the inner step's own failure. When the outer one throws later, the inner
        // reply stays free of errors although its work is undone too.
        EXPECT_EQ(inner.HttpError, c.innerFails);
        // The two counts together rule out a half-kept state: a row with gold 999 and token
        // 'before' would match neither and fail the second check.
        EXPECT_EQ(Count("SELECT count(*) FROM users WHERE gold = 999 AND token = 'after'"), whole ? 1 : 0);
        EXPECT_EQ(Count("SELECT count(*) FROM users WHERE gold = 100 AND token = 'before'"), whole ? 0 : 1);
    }
}

}  // namespace
}  // namespace Velmor::Testing
