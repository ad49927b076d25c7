/*
 * Runs the catalog check over the shipped database, which must give no problem, then over copies
 * spoilt by one SQL statement or a shortened list of names, which must give exactly the expected
 * rules. The check's other two inputs are made here: a lookup into the shipped battle content and
 * the part names read from the source tree. The fixture keeps the spoilt database in a scratch
 * folder, so no statement in these tests runs against the shipped file.
 */
#include <SQLiteCpp/Database.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "localbackend/CatalogCheck.h"
#include "tests/support/ShippedContent.h"

// The app ships the local back end's database with the battle content: the catalog's attacks are
// held to the content's move timelines here, where both layers meet.
namespace Velmor::Testing {
namespace {

using Rule = CatalogCheck::Rule;

// The lookup carries the result of ShippedContent in its capture, so it can be called after this
// function has returned. An attack without a weapon is looked up by its action alone, one with a
// weapon by the pair.
CatalogCheck::HasTimeline ContentTimelines() {
    return [content = ShippedContent()](std::optional<PlayerWeapon> weapon, PlayerAction action) {
        return (weapon ? content->FindActionData(*weapon, action) : content->FindActionData(action)) !=
               nullptr;
    };
}

std::vector<std::string> ShippedNames() {
    return CatalogCheck::ReadPartNames(SourceRoot() / "Assets" / "Database" / "PartNames.txt");
}

class CatalogCheckTest : public ::testing::Test {
protected:
    CatalogCheckTest() {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(VELMOR_SHIPPED_DATABASE, copy,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ~CatalogCheckTest() override { std::filesystem::remove_all(folder); }

    // Folding the problems into a set drops their number and order: three rows that break one rule
    // count the same as one row.
    std::set<Rule> BrokenRules(const std::vector<CatalogCheck::Problem>& problems) {
        std::set<Rule> rules;
        for (const auto& problem : problems) {
            rules.insert(problem.Broken);
        }
        return rules;
    }

    // The process id and the test's name keep tests that run side by side in separate folders.
    // This member must stay declared before copy, whose initializer reads it.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("velmor-catalog-" + std::to_string(::getpid()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path copy = folder / "Stavrin19.db";
};

TEST_F(CatalogCheckTest, TheShippedCatalogKeepsEveryRule) {
    const auto names = ShippedNames();
    ASSERT_FALSE(names.empty());
    const auto problems = CatalogCheck::Check(VELMOR_SHIPPED_DATABASE, ContentTimelines(), names);
    // Reports each problem as its own failure instead of stopping at the first, so one run shows
    // everything the check found.
    for (const auto& problem : problems) {
        ADD_FAILURE() << problem.Text();
    }
}

TEST_F(CatalogCheckTest, ABrokenCatalogIsToldWhichRuleItBreaks) {
    struct Case {
        std::string name;
        std::string sql;
        std::set<Rule> broken;
        std::vector<std::string> unlisted = {};
    };
    // The expected set is compared for equality, so a case must also list the rules its statement
    // breaks on the side. Deleting the legs of rank 1, for example, leaves no leg at that rank,
    // but also breaks the rules on the tutorial parts and the list of names. An empty set marks a
    // change the check must accept.
    const std::vector<Case> cases{
        {"no leg at rank 1",
         "DELETE FROM legs WHERE rank_requirement <= 1",
         {Rule::RankOnePartOfEveryKind, Rule::TutorialParts, Rule::NamesListed}},
        {"a rare armor at rank 1",
         "UPDATE armors SET rarity = 'rare' WHERE name = 'RustArmor'",
         {Rule::CommonStartingArmorAndArm}},
        {"an arm a new player can get that is not common",
         "UPDATE arms SET rank_requirement = 1 WHERE name = 'StormArmFist'",
         {Rule::CommonStartingArmorAndArm}},
        {"no epic shield",
         "UPDATE shields SET rarity = 'rare' WHERE rarity = 'epic'",
         {Rule::EveryChestRarity}},
        {"no common pilot is fine", "UPDATE pilots SET rarity = 'rare' WHERE rarity = 'common'", {}},
        {"an arm without its heavy chain",
         "DELETE FROM arm_has_attack_sets WHERE arm_id = 3 AND attack_set_id = 2",
         {Rule::DownAndUpSets}},
        {"an empty light chain",
         "DELETE FROM attack_set_has_attacks WHERE attack_set_id = 1",
         {Rule::DownAndUpSets}},
        {"an attack that is no action",
         "UPDATE attacks SET name = 'Punch' WHERE name = 'Attack3'",
         {Rule::AttacksHaveTimelines}},
        {"an action without a timeline",
         "UPDATE attacks SET name = 'Victory' WHERE name = 'RocketAttack'",
         {Rule::AttacksHaveTimelines}},
        {"a cannon attack that does not exist",
         "UPDATE cannons SET attack_id = 99 WHERE id = 2",
         {Rule::AttacksHaveTimelines}},
        {"the tutorial arm is no axe",
         "UPDATE arms SET kind = 'fist' WHERE name = 'SpikeArmAxe'",
         {Rule::TutorialParts}},
        {"a renamed tutorial part",
         "UPDATE cannons SET name = 'CannonCarp' WHERE name = 'CannonFish'",
         {Rule::TutorialParts, Rule::NamesListed}},
        {"a rarity in capitals", "UPDATE pilots SET rarity = 'Legend' WHERE id = 9", {Rule::RowsLoad}},
        {"a chance in percent", "UPDATE arms SET critical_chance = 5 WHERE id = 1", {Rule::RowsLoad}},
        {"a weapon no arm has",
         "UPDATE arms SET kind = 'spear' WHERE name = 'StarArmAxe'",
         {Rule::RowsLoad, Rule::NamesListed}},
        {"an owned part's column in the catalog",
         "ALTER TABLE pilots ADD COLUMN chest_id INTEGER",
         {Rule::CatalogColumns}},
        {"a name twice", "UPDATE legs SET name = 'SpikeArmor' WHERE name = 'StarLeg'", {Rule::NamesListed}},
        {"a part missing from the list of names", "", {Rule::NamesListed}, {"PilotOwl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy; otherwise the damage of the earlier statements would
        // add their rules to its result.
        std::filesystem::copy_file(VELMOR_SHIPPED_DATABASE, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        if (!c.sql.empty()) {
            // The connection is a temporary that closes at the end of this statement, so the check
            // below opens a file nobody else holds.
            SQLite::Database(copy.string(), SQLite::OPEN_READWRITE).exec(c.sql);
        }
        auto names = ShippedNames();
        std::erase_if(names, [&](const std::string& name) {
            return std::find(c.unlisted.begin(), c.unlisted.end(), name) != c.unlisted.end();
        });
        const auto problems = CatalogCheck::Check(copy, ContentTimelines(), names);
        EXPECT_EQ(BrokenRules(problems), c.broken);
        for (const auto& problem : problems) {
            // Each problem says its rule first, then what breaks it.
            EXPECT_TRUE(problem.Text().starts_with(std::string(EnumName(problem.Broken)) + ": "))
                << problem.Text();
            EXPECT_GT(problem.Detail.size(), 5u);
        }
    }
}

}  // namespace
}  // namespace Velmor::Testing
