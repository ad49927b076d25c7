/*
 * Covers the records for parts such as pilots, arms, shields and cannons: which fields a fill
 * resets or keeps, which names it refuses, and how a part is compared and rounded. It also checks
 * that attack chains are built once and then kept, and that the stored form holds just a few of
 * the fields. Records come from JSON, from direct field writes or from a round trip, and much of
 * the checking is about which default wins in each case.
 */
#include <gtest/gtest.h>

#include "records/ArmData.h"
#include "records/CannonData.h"
#include "records/DefensiveItemData.h"
#include "tests/records/RecordTestSupport.h"

using namespace Velmor;
using Velmor::Test::Make;

namespace {

TEST(PartRecordsTest, DefaultsAndAbsentKeysOverwrite) {
    const PilotData fresh;
    EXPECT_EQ(fresh.Name, "Noname");
    EXPECT_EQ(fresh.Level, -1);
    EXPECT_EQ(fresh.MaxLevel, 2);
    EXPECT_EQ(fresh.Points, 200);
    EXPECT_EQ(fresh.PointsToUpgrade, 500);
    EXPECT_EQ(fresh.GoldToUpgrade, 1000);

    // A fill is not a patch: keys left out overwrite the constructor's values, so Level goes from
    // -1 to 0 and the name from "Noname" to none.
    const auto part = Make<PilotData>(R"({"id":3})");
    EXPECT_EQ(part->Id, 3);
    EXPECT_EQ(part->Level, 0);
    EXPECT_EQ(part->MaxLevel, 0);
    EXPECT_EQ(part->Points, 0);
    EXPECT_EQ(part->Name, std::nullopt);
    EXPECT_EQ(part->Rarity, ItemRarity::Common);

    // Numbers may arrive as text, and a fraction is cut, so level 2.7 reads 2.
    const auto full = Make<ShieldData>(
        R"({"id":"4","rarity":"Epic","name":"S","level":2.7,"max_level":9,"points":"5","defense":"0.5"})");
    EXPECT_EQ(full->Id, 4);
    EXPECT_EQ(full->Rarity, ItemRarity::Epic);
    EXPECT_EQ(full->Level, 2);
    EXPECT_EQ(full->Points, 5);
    EXPECT_FLOAT_EQ(full->Defense, 0.5f);
    EXPECT_EQ(full->CameraType(), ItemKind::Shield);
}

TEST(PartRecordsTest, UnknownEnumNameFails) {
    Velmor::Test::Json rarity(R"({"rarity":"epic"})");
    // Constructing from a node lets the RecordError through, while Fill, used below with the same
    // bad rarity, turns it into false. A caller of the constructor has to catch.
    EXPECT_THROW(PilotData{rarity.Node()}, RecordError);
    Velmor::Test::Json kind(R"({"kind":"Sword"})");
    EXPECT_THROW(ArmData{kind.Node()}, RecordError);
    PilotData record;
    EXPECT_FALSE(RecordFill::Fill(record, R"({"rarity":"epic"})"));
}

TEST(PartRecordsTest, OffensiveFieldsOnlyWhenPresent) {
    ArmData arm;
    ASSERT_TRUE(
        RecordFill::Fill(arm, R"({"damage_multiplier":2,"critical_multiplier":1.5,"bleed_chance":7})"));
    EXPECT_FLOAT_EQ(arm.CriticalMultiplier, 1.5f);
    // The second fill names neither critical_multiplier nor bleed_chance, so 1.5 and 7 stay.
    // DamageMultiplier follows the other rule and drops from 2 to 0 when its key is absent.
    ASSERT_TRUE(RecordFill::Fill(arm, R"({"critical_chance":3})"));
    EXPECT_FLOAT_EQ(arm.CriticalMultiplier, 1.5f);
    EXPECT_EQ(arm.BleedChance, 7);
    EXPECT_EQ(arm.CriticalChance, 3);
    EXPECT_EQ(arm.DamageMultiplier, 0.0f);
    // An attack exists even when the JSON has none, so it can be read without a null check. Its id
    // and name are blank, but push-back and stun keep working values.
    ASSERT_NE(arm.AttackData, nullptr);
    EXPECT_EQ(arm.AttackData->Id, 0);
    EXPECT_EQ(arm.AttackData->Name, std::nullopt);
    EXPECT_FLOAT_EQ(arm.AttackData->PushBack, 0.2f);
    EXPECT_EQ(arm.AttackData->BlockStun, 16);
    EXPECT_EQ(arm.AttackData->HitStun, 18);
    EXPECT_FLOAT_EQ(arm.AttackData->CriticalMultiplier, 1.0f);
    EXPECT_EQ(arm.Weapon, PlayerWeapon::Fist);
}

TEST(PartRecordsTest, ComparableValueRoundsHalfToEven) {
    ArmData arm;
    arm.DamageMultiplier = 1.256f;
    EXPECT_FLOAT_EQ(arm.ComparableValue(), 1.26f);
    // 0.125 is exact in binary and lies halfway between two hundredths, so it shows the rule: the
    // even digit wins and gives 0.12, not 0.13.
    arm.DamageMultiplier = 0.125f;
    EXPECT_FLOAT_EQ(arm.ComparableValue(), 0.12f);
    ShieldData shield;
    shield.Defense = 0.5f;
    EXPECT_FLOAT_EQ(shield.ComparableValue(), 0.5f);
    // The base class has no strength of its own and compares as 0.
    EXPECT_EQ(ItemData().ComparableValue(), 0.0f);
    EXPECT_EQ(ItemData().CameraType(), ItemKind::Pilot);
}

TEST(PartRecordsTest, EqualsComparesIdsAcrossKinds) {
    PilotData pilot;
    ArmData arm;
    pilot.Id = arm.Id = 5;
    // Equality looks at the id alone, so a pilot and an arm with id 5 are equal. Do not use it to
    // tell kinds of part apart.
    EXPECT_TRUE(pilot.Equals(&arm));
    arm.Id = 6;
    EXPECT_FALSE(pilot.Equals(&arm));
    // An object that is not a part is unequal, and so is null, without being read.
    AttackData notAPart;
    EXPECT_FALSE(pilot.Equals(&notAPart));
    EXPECT_FALSE(pilot.Equals(nullptr));
}

TEST(PartRecordsTest, AttackChainsAreBuiltOnceFromTheirSets) {
    const auto arm = Make<ArmData>(R"({"kind":"Axe","attack_sets":[
        {"name":"Down","attacks":[{"id":1,"name":"Attack1"},{"id":2,"name":"Attack2"}]},
        {"name":"Up","attacks":[{"name":"HeavyAttack1"}]}]})");
    EXPECT_EQ(arm->Weapon, PlayerWeapon::Axe);
    // The light chain comes from the set named "Down" and the heavy one from "Up", keeping the
    // order of the attacks.
    const auto& light = arm->LightAttackChain();
    ASSERT_EQ(light.size(), 2u);
    EXPECT_EQ(light[0], PlayerAction::Attack1);
    EXPECT_EQ(arm->HeavyAttackChain(), std::vector<PlayerAction>{PlayerAction::HeavyAttack1});
    // The chain is kept after the first call, so emptying the sets has no effect and the reference
    // stays valid.
    arm->AttackSetsData.clear();
    EXPECT_EQ(&arm->LightAttackChain(), &light);

    const auto noSets = Make<ArmData>("{}");
    // Caught by hand because EXPECT_THROW checks the type but not the message, which must name the
    // set that was not found.
    try {
        noSets->LightAttackChain();
        FAIL();
    } catch (const RecordError& e) {
        EXPECT_STREQ(e.what(), "AttackSetData not found, name: Down");
    }

    const auto cannon = Make<CannonData>(R"({"attack":{"name":"NoSuchAction"}})");
    EXPECT_THROW(cannon->RangedAttackChain(), RecordError);
    // A failed lookup is not remembered, so a corrected name works on the next call. Once a chain
    // has been built it stays: the later change to "GrenadeAttack" is ignored.
    cannon->AttackData->Name = "RocketAttack";
    EXPECT_EQ(cannon->RangedAttackChain(), std::vector<PlayerAction>{PlayerAction::RocketAttack});
    cannon->AttackData->Name = "GrenadeAttack";
    EXPECT_EQ(cannon->RangedAttackChain(), std::vector<PlayerAction>{PlayerAction::RocketAttack});
}

TEST(PartRecordsTest, StoredFormKeepsOnlyTheCatalogReference) {
    auto arm = Make<ArmData>(R"({"id":9,"level":4,"name":"Big","damage_multiplier":3,"points":7})");
    arm->AccPoints = 55;
    const auto copy = Velmor::Test::RoundTrip(*arm);
    EXPECT_EQ(copy->Id, 9);
    EXPECT_EQ(copy->Level, 4);
    EXPECT_EQ(copy->AccPoints, 55);
    // Name, points and multiplier are not stored; the copy shows the constructor's values again
    // until it is filled anew. Id, Level and AccPoints are what survives here.
    EXPECT_EQ(copy->Name, "Noname");
    EXPECT_EQ(copy->Points, 200);
    EXPECT_EQ(copy->DamageMultiplier, 0.0f);
    ASSERT_NE(copy->AttackData, nullptr);

    // An empty block: every entry missing gives its default.
    PilotData empty;
    const std::vector<std::uint8_t> emptyBlock{32, 0, 0, 0};
    ASSERT_TRUE(RecordFill::Read(empty, emptyBlock));
    // 0 and not the -1 of a new PilotData: reading overwrites the field even when the entry is
    // absent.
    EXPECT_EQ(empty.Level, 0);
}

}  // namespace
