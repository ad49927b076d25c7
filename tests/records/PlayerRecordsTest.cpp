#include <gtest/gtest.h>

#include "core/serialization/KeyBasedSerializer.h"
#include "records/BattleData.h"
#include "records/ChestData.h"
#include "records/MyData.h"
#include "tests/records/RecordTestSupport.h"

using namespace Velmor;
using Velmor::Test::Make;

namespace {

class AccountHolder : public ICurrentAccount {
public:
    std::shared_ptr<const MyData> Current() const override { return account; }
    // Starts out null; a test has to set it before anything asks for the current account.
    std::shared_ptr<MyData> account;
};

class Terms : public ILocalization {
public:
    // The brackets show that a name went through translation: a plain "Guest" in a result would
    // mean that it did not.
    std::string GetTranslation(std::string_view term) const override { return "<" + std::string(term) + ">"; }
};

TEST(PlayerRecordsTest, UserFillRules) {
    // The score may be text, and the weekly row number may be false, which reads as 0. An empty
    // bot_name does not make the user a bot.
    const auto user = Make<UserData>(R"({"name":"Ana","score":"950","rank":3,"bot_name":"","row_number":7,
        "this_week_row_number":"false","mech":{"name":"M","level":2}})");
    EXPECT_EQ(user->RemoteId, 0);
    EXPECT_EQ(user->RawName(), "Ana");
    EXPECT_EQ(user->Score, 950);
    EXPECT_EQ(user->RowNumber, 7);
    EXPECT_EQ(user->ThisWeekRowNumber, 0);
    EXPECT_FALSE(user->IsBot());
    ASSERT_NE(user->MechData, nullptr);
    EXPECT_EQ(user->MechData->Level, 2);
    // A user built from JSON has no arm unless the text gives one. The default-constructed user
    // below keeps its parts when a reply leaves them out.
    EXPECT_EQ(user->EquippedArmData, nullptr);

    UserData reply;
    ASSERT_TRUE(RecordFill::Fill(reply, R"({"id":4})"));
    EXPECT_NE(reply.MechData, nullptr);
    EXPECT_NE(reply.EquippedCannonData, nullptr);
    // row_number is strict: the text "7" fails the whole fill, although score accepts text.
    EXPECT_FALSE(RecordFill::Fill(reply, R"({"row_number":"7"})"));
}

TEST(PlayerRecordsTest, RankFromScore) {
    // The values fit one rank per 380 points, starting at 1: 379 / 380 gives 0 and rank 1, and
    // 4559 / 380 gives 11 and rank 12. Rank 12 is the top, whatever the score.
    EXPECT_EQ(UserData::RankFromScore(0), 1);
    EXPECT_EQ(UserData::RankFromScore(379), 1);
    EXPECT_EQ(UserData::RankFromScore(380), 2);
    EXPECT_EQ(UserData::RankFromScore(4559), 12);
    EXPECT_EQ(UserData::RankFromScore(100000), 12);
}

TEST(PlayerRecordsTest, NameOfAGuestDependsOnTheLocalPlayer) {
    Velmor::Test::ServicesGuard guard;
    auto holder = std::make_shared<AccountHolder>();
    holder->account = std::make_shared<MyData>();
    holder->account->RemoteId = 8;
    RecordServices::SetCurrentAccount(holder);
    RecordServices::SetLocalization(std::make_shared<Terms>());
    UserData user;
    user.SetName("Guest");
    EXPECT_EQ(user.Name(), "<Guest>");
    // Taking the id of the current account turns the same stored "Guest" into the word for the
    // player. The answer is worked out on each call, so it changes without setting the name again.
    user.RemoteId = 8;
    EXPECT_EQ(user.Name(), "<You>");
    // No name stays no name; it is not replaced by the guest term. Other names, such as "Bo", pass
    // through untranslated.
    user.SetName(std::nullopt);
    EXPECT_EQ(user.Name(), std::nullopt);
    user.SetName("Bo");
    EXPECT_EQ(user.Name(), "Bo");
}

TEST(PlayerRecordsTest, UserTaggedRoundTripAndFallbacks) {
    UserData user;
    user.SetRawName("Ana");
    user.Score = 5;
    user.BattleCount = 3;
    // Values inside the nested parts are changed too, to show that the parts are stored with the
    // user and not rebuilt with defaults.
    user.MechData->AccPoints = 9;
    user.EquippedArmData->Id = 12;
    const auto copy = Velmor::Test::RoundTrip(user);
    EXPECT_EQ(copy->RawName(), "Ana");
    EXPECT_EQ(copy->Score, 5);
    EXPECT_EQ(copy->BattleCount, 3);
    EXPECT_EQ(copy->MechData->AccPoints, 9);
    EXPECT_EQ(copy->EquippedArmData->Id, 12);

    user.SetRawName(std::nullopt);
    // An unset name does not survive storage: it is read back as "Guest".
    EXPECT_EQ(Velmor::Test::RoundTrip(user)->RawName(), "Guest");

    user.EquippedLegData.reset();
    // A user with an equipped part gone cannot be written. The write throws instead of leaving a
    // gap.
    EXPECT_THROW(Velmor::Test::Write(user), std::invalid_argument);

    const std::vector<std::uint8_t> empty{32, 0, 0, 0};
    UserData bare;
    ASSERT_TRUE(RecordFill::Read(bare, empty));
    EXPECT_EQ(bare.RawName(), "Guest");
    // The user had a mech from its constructor, and reading a block without one sets it to null.
    // Parts must be checked after such a read.
    EXPECT_EQ(bare.MechData, nullptr);
}

// A block as an older build wrote it: only the entries it lists.
class OldBlock : public Serialization::IKeyBasedSerializable {
public:
    std::vector<std::pair<std::string, std::int32_t>> Ints;
    std::vector<std::pair<std::string, std::string>> Strings;
    void Serialize(Serialization::KeyBasedSerializer& serializer) const override {
        // The lists decide which keys exist in the block, so a test can leave out any entry it
        // wants to see defaulted.
        for (const auto& [key, value] : Strings) {
            serializer.AddString(key, value);
        }
        for (const auto& [key, value] : Ints) {
            serializer.AddInt(key, value);
        }
    }
    // Required by the interface but not needed: these blocks are written here and read back by the
    // real records.
    void Deserialize(Serialization::KeyBasedDeserializer&) override {}
};

TEST(PlayerRecordsTest, OldSavesReadTheirStatedDefaults) {
    OldBlock oldUser;
    // A save with just "Name" still gives the raw name.
    oldUser.Strings = {{"Name", "Ana"}};
    UserData user;
    ASSERT_TRUE(RecordFill::Read(user, Velmor::Test::Write(oldUser)));
    EXPECT_EQ(user.RawName(), "Ana");

    // When both keys are present "RawName" wins. Filling the same user again also shows that the
    // earlier "Ana" is replaced.
    oldUser.Strings = {{"RawName", "Bo"}, {"Name", "Ana"}};
    ASSERT_TRUE(RecordFill::Read(user, Velmor::Test::Write(oldUser)));
    EXPECT_EQ(user.RawName(), "Bo");

    // The field default is level 1; a stored mech without the entry is level 0.
    OldBlock oldMech;
    oldMech.Ints = {{"AccPoints", 4}};
    MechData mech;
    // Confirms the starting level, so that the 0 below can come only from the read.
    ASSERT_EQ(mech.Level, 1);
    ASSERT_TRUE(RecordFill::Read(mech, Velmor::Test::Write(oldMech)));
    EXPECT_EQ(mech.Level, 0);
    EXPECT_EQ(mech.AccPoints, 4);
}

TEST(PlayerRecordsTest, PatchForTutorialSetsTheListedValues) {
    UserData user;
    user.SetRawName("Ana");
    user.PatchForTutorial();
    // The patch leaves the user's name alone while it overwrites the values of the parts.
    EXPECT_EQ(user.RawName(), "Ana");
    EXPECT_EQ(user.MechData->HitPoints, 100);
    EXPECT_EQ(user.EquippedShieldData->Defense, 2);
    EXPECT_EQ(user.EquippedArmData->DamageMultiplier, 1);
    EXPECT_EQ(user.EquippedCannonData->Level, 1);
    EXPECT_EQ(user.EquippedCannonData->RangedAttackChain(),
              std::vector<PlayerAction>{PlayerAction::RocketAttack});
    // Defense() gives 8 although the shield's own value is 2, so it is not just the shield's
    // figure.
    EXPECT_FLOAT_EQ(user.Defense(), 8);
    EXPECT_FLOAT_EQ(user.Attack(), 2);
}

TEST(PlayerRecordsTest, BattleFillAndWinner) {
    const auto battle = Make<BattleData>(R"({"id":1,"attacker":{"name":"A"},"winner_id":0,
        "attacker_gold":10,"defender_gold":20,"attacker_score":1,"defender_score":2,"arena":null})");
    EXPECT_EQ(battle->Environment, EnvironmentOptions::Pradera);
    // The text describes just the attacker, yet the second user exists and can be read without a
    // null check. A mech or chest that is not given stays null, and a null arena falls back to
    // Pradera.
    ASSERT_NE(battle->UserData2, nullptr);
    EXPECT_EQ(battle->UserData1->MechData, nullptr);
    EXPECT_EQ(battle->ChestData, nullptr);
    EXPECT_EQ(battle->LengthInSeconds, 63);
    battle->UserData1->Id = 3;
    battle->UserData2->Id = 4;
    // The winner is found by comparing WinnerId with the two user ids. 0 matches neither 3 nor 4,
    // so the answer is -1; changed to 4, it picks the second user's 20 gold.
    EXPECT_EQ(battle->WinnerGold(), -1);
    battle->WinnerId = 4;
    EXPECT_EQ(battle->WinnerGold(), 20);
    EXPECT_EQ(battle->WinnerScore(), 2);
    // With the same id on both sides the first user is taken, so the score is 1 and not 2.
    battle->UserData2->Id = 3;
    battle->WinnerId = 3;
    EXPECT_EQ(battle->WinnerScore(), 1);

    const auto salar = Make<BattleData>(R"({"arena":"Salar"})");
    EXPECT_EQ(salar->Environment, EnvironmentOptions::Salar);
    BattleData bad;
    // Arena names are case-sensitive: "Salar" was accepted above, while "salar" fails the fill and
    // does not fall back to the default.
    EXPECT_FALSE(RecordFill::Fill(bad, R"({"arena":"salar"})"));
}

}  // namespace
