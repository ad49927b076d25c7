/*
 * Checks the balance tool from two sides: as a process, by its exit code and printed report, and
 * within the test, through the loadout parser and the catalog that builds fighters. Tables are cut
 * out of the printed text into rows of strings with the label first. A title that is not printed
 * gives an empty table, so the tests check a table's size before they index it. The parser and
 * catalog tests start no process, and the catalog one opens the shipped database directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "localbackend/PartKinds.h"
#include "tests/support/ShippedContent.h"
#include "tests/support/ToolRun.h"
#include "tools/balance/CatalogFighters.h"
#include "tools/balance/Loadout.h"

namespace {

using Velmor::ItemKind;
using Velmor::Testing::ToolRun;
using Velmor::Tools::Loadout;

ToolRun Balance(const std::string& arguments) {
    return Velmor::Testing::RunTool(VELMOR_BALANCE_TOOL,
                                    "--resources " + Velmor::Testing::ShippedRoot() + " " + arguments);
}

// The rows of the matrix under `title`: each row's label and its cells.
std::vector<std::vector<std::string>> Matrix(const std::string& output, const std::string& title) {
    std::vector<std::vector<std::string>> rows;
    // The newline is part of the search, so a title matches only where it ends its line.
    const std::size_t at = output.find(title + "\n");
    if (at == std::string::npos) {
        return rows;
    }
    std::istringstream lines(output.substr(at + title.size() + 1));
    std::string line;
    std::getline(lines, line);  // the column labels
    // A row is longer than four characters, opens with a space and has its fourth character
    // filled. The first line that breaks this, such as a blank one, ends the matrix, so text
    // printed below it is not taken for rows.
    while (std::getline(lines, line) && line.size() > 4 && line[0] == ' ' && line[3] != ' ') {
        std::istringstream cells(line);
        std::vector<std::string> row;
        for (std::string cell; cells >> cell;) {
            // "40 / 60" is one cell.
            if (cell == "/" && !row.empty()) {
                // Splitting on spaces yields "40", "/" and "60". The slash is not stored; the
                // token after it is joined to the cell already in the row, so a two-seat row has
                // as many cells as a plain one.
                std::string second;
                cells >> second;
                row.back() += " / " + second;
            } else {
                row.push_back(cell);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(BalanceTool, TinyRunOverTheStartingLoadoutsIsAWellFormedMatrix) {
    // Two battles a pairing, one in each seat order.
    const ToolRun run = Balance("--battles 1 --threads 3");
    ASSERT_EQ(run.Exit, 0) << run.Output;
    for (const char* loadout : {"A  SpikeArmAxe+CannonFish", "F  BrassArmChain+CannonFrog"}) {
        EXPECT_NE(run.Output.find(loadout), std::string::npos) << run.Output;
    }
    const auto wins = Matrix(run.Output, "Row's wins, both seats (%):");
    const auto bySeat = Matrix(run.Output, "Row's wins as Player1 / as Player2 (%):");
    const auto knockOuts = Matrix(run.Output, "Battles ended by knock-out (%):");
    const auto lengths = Matrix(run.Output, "Median length (s):");
    // These sizes are asserted because the loops below index all four tables without further
    // checks: six rows, each with a label and six columns.
    for (const auto* matrix : {&wins, &bySeat, &knockOuts, &lengths}) {
        ASSERT_EQ(matrix->size(), 6u) << run.Output;
        for (const auto& row : *matrix) {
            ASSERT_EQ(row.size(), 7u) << run.Output;
        }
    }
    for (std::size_t row = 0; row < 6; ++row) {
        for (std::size_t column = 0; column < 6; ++column) {
            SCOPED_TRACE(wins[row][0] + " against column " + std::to_string(column));
            // Cell 0 is the label, so column 0 of the matrix is cell 1. The mirrored cell swaps
            // the two: row 2, column 4 is `wins[2][5]`, and its mirror is `wins[4][3]`.
            const std::string& cell = wins[row][column + 1];
            if (row == column) {
                // A loadout does not meet itself.
                EXPECT_EQ(cell, "-");
                // The checks below must not see this cell: `atof` turns "-" into 0, and 0 + 0
                // would fail the sum of 100.
                continue;
            }
            // Each pairing's two battles, seen from either side, with no draw in them.
            const double share = std::atof(cell.c_str());
            const double mirror = std::atof(wins[column][row + 1].c_str());
            // Two battles leave 0, 1 or 2 wins, hence 0, 50 or 100 %. One win each gives 50 on
            // both sides; a draw would pull the sum below 100.
            EXPECT_TRUE(share == 0.0 || share == 50.0 || share == 100.0) << cell;
            EXPECT_DOUBLE_EQ(share + mirror, 100.0);
            // How a battle ended does not depend on whose row it is read from, so this table is
            // symmetric where the wins add up to 100.
            EXPECT_EQ(knockOuts[row][column + 1], knockOuts[column][row + 1]);
            const double seconds = std::atof(lengths[row][column + 1].c_str());
            EXPECT_GT(seconds, 0.0);
            EXPECT_LE(seconds, 60.0);
            // A cell reads like "100 / 0". The part before its slash is compared with the part
            // after the slash in the mirrored cell, because the battle the row played as Player1
            // is the one its opponent played as Player2.
            const std::string& seats = bySeat[row][column + 1];
            ASSERT_NE(seats.find(" / "), std::string::npos) << seats;
            // A row that won as Player1 made the mirror lose as Player2.
            EXPECT_EQ(seats.substr(0, seats.find(" /")) == "100",
                      bySeat[column][row + 1].substr(bySeat[column][row + 1].find("/ ") + 2) == "0");
        }
    }
    // Six loadouts form 6 * 5 / 2 = 15 pairings, and two battles for each make 30.
    EXPECT_NE(run.Output.find("Summary: 30 battles,"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("Landed hits by attack kind"), std::string::npos) << run.Output;
}

TEST(BalanceTool, AnyNumberOfThreadsGivesTheSameReport) {
    const std::string arguments =
        "--loadouts SpikeArmAxe+CannonFrog,RustArmFist+CannonFish --against BrassArmChain+CannonFish@3 "
        "--rival random --battles 3 --seconds 20 --seed 40";
    const ToolRun alone = Balance(arguments + " --threads 1");
    const ToolRun shared = Balance(arguments + " --threads 4");
    ASSERT_EQ(alone.Exit, 0) << alone.Output;
    // The whole text is compared, so the report may hold nothing that depends on the thread count
    // or on the order in which battles finish.
    EXPECT_EQ(alone.Output, shared.Output);
    // Two rows against one column: lower-case column labels, each row played in both seats.
    EXPECT_NE(alone.Output.find("  a  BrassArmChain+CannonFish@3\n"), std::string::npos) << alone.Output;
    EXPECT_EQ(Matrix(alone.Output, "Row's wins, both seats (%):").size(), 2u) << alone.Output;
    // Two rows, one column, three battles and two seats: 2 * 1 * 3 * 2 = 12.
    EXPECT_NE(alone.Output.find("Summary: 12 battles,"), std::string::npos) << alone.Output;
}

TEST(BalanceTool, AStrongBotKnocksOutAFighterThatNeverMovesWithEveryLoadout) {
    // It walks into reach, then must strike rather than hold its guard for ever.
    const ToolRun run = Balance("--bot bot:none:1 --rival idle --battles 2 --threads 3");
    ASSERT_EQ(run.Exit, 0) << run.Output;
    const auto knockOutWins = Matrix(run.Output, "Row's wins by knock-out (%):");
    ASSERT_EQ(knockOutWins.size(), 6u) << run.Output;
    for (const auto& row : knockOutWins) {
        ASSERT_EQ(row.size(), 7u) << run.Output;
        // Starts at 1 to pass over the label. The diagonal must read 100.0 too: against an idle
        // rival, a loadout's own column is played rather than marked "-".
        for (std::size_t column = 1; column < row.size(); ++column) {
            EXPECT_EQ(row[column], "100.0") << run.Output;
        }
    }
}

TEST(BalanceTool, RefusesWhatItCannotBuild) {
    // Each case pairs arguments with a piece of the message they must cause. The parts are
    // positional, so a swapped pair is reported as an unknown arm, and a lone loadout without
    // `--against` has nobody to meet.
    const struct {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"--loadouts SpikeArmAxe+CannonTuna", "the catalog has no cannon named CannonTuna"},
        {"--loadouts SpikeArmAxe+CannonFish --against CannonFish+SpikeArmAxe",
         "the catalog has no arm named CannonFish"},
        {"--loadouts SpikeArmAxe", "not ARM+CANNON"},
        {"--loadouts SpikeArmAxe+CannonFish@0", "not ARM+CANNON"},
        {"--loadouts SpikeArmAxe+CannonFish --bot bot:none:2", "--bot"},
        {"--database /nonexistent/Stavrin19.db", "--database"},
        {"--battles 0", "--battles"},
        {"--loadouts SpikeArmAxe+CannonFish", "no pairing to play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // One second keeps the run short should a case be accepted after all.
        const ToolRun run = Balance(std::string(c.arguments) + " --seconds 1");
        // `Exit` is also nonzero when the tool could not be started, so the message below is what
        // shows that the refusal was the expected one.
        EXPECT_NE(run.Exit, 0) << run.Output;
        EXPECT_NE(run.Output.find(c.says), std::string::npos) << run.Output;
    }
}

TEST(BalanceTool, ReadsLoadoutsWithOrWithoutDefensivePartsAndLevels) {
    // The accepted forms are two parts or all six, then an optional `@` with the parts' level and
    // an optional `#` with the mech's, in that order. Both levels default to 1. Three parts, an
    // empty part, a missing number, trailing letters and the levels `@51` and `#0` are refused.
    const struct {
        const char* text;
        bool valid;
        const char* arm;
        const char* shield;
        int level;
        int mechLevel;
        // The shortest spelling of the same loadout: default parts and levels of 1 are left out,
        // while a single part that differs brings all six back.
        const char* written;
    } cases[] = {
        {"SpikeArmAxe+CannonFish", true, "SpikeArmAxe", "ShieldRefrigerator", 1, 1, "SpikeArmAxe+CannonFish"},
        {"RustArmFist+CannonFrog@5", true, "RustArmFist", "ShieldRefrigerator", 5, 1,
         "RustArmFist+CannonFrog@5"},
        {"RustArmFist+CannonFrog@5#4", true, "RustArmFist", "ShieldRefrigerator", 5, 4,
         "RustArmFist+CannonFrog@5#4"},
        {"RustArmFist+CannonFrog#3", true, "RustArmFist", "ShieldRefrigerator", 1, 3,
         "RustArmFist+CannonFrog#3"},
        {"BrassArmChain+CannonFish+PilotFox+StormArmor+StormLeg+ShieldSign@2", true, "BrassArmChain",
         "ShieldSign", 2, 1, "BrassArmChain+CannonFish+PilotFox+StormArmor+StormLeg+ShieldSign@2"},
        // The defaults written out are the defaults.
        {"SpikeArmAxe+CannonFish+PilotMonkey+SpikeArmor+SpikeLeg+ShieldRefrigerator", true, "SpikeArmAxe",
         "ShieldRefrigerator", 1, 1, "SpikeArmAxe+CannonFish"},
        {"SpikeArmAxe+CannonFish+PilotFox", false, "", "", 0, 0, ""},
        {"SpikeArmAxe++", false, "", "", 0, 0, ""},
        {"SpikeArmAxe+CannonFish@", false, "", "", 0, 0, ""},
        {"SpikeArmAxe+CannonFish@51", false, "", "", 0, 0, ""},
        {"SpikeArmAxe+CannonFish@2x", false, "", "", 0, 0, ""},
        {"SpikeArmAxe+CannonFish#0", false, "", "", 0, 0, ""},
        // The mech's level comes last.
        {"SpikeArmAxe+CannonFish#2@3", false, "", "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto loadout = Loadout::Parse(c.text);
        // The remaining columns are filler when `valid` is false and are not compared.
        ASSERT_EQ(loadout.has_value(), c.valid);
        if (loadout) {
            EXPECT_EQ(loadout->Part(ItemKind::Arm), c.arm);
            EXPECT_EQ(loadout->Part(ItemKind::Shield), c.shield);
            EXPECT_EQ(loadout->Level, c.level);
            EXPECT_EQ(loadout->MechLevel, c.mechLevel);
            EXPECT_EQ(loadout->Text(), c.written);
        }
    }
}

TEST(BalanceTool, FightersTakeTheBackEndsLevelScaledNumbers) {
    Velmor::Tools::CatalogFighters fighters(VELMOR_SHIPPED_DATABASE);
    // `Parse` is dereferenced unchecked because these texts are known to be valid. The second
    // argument becomes the fighter's id.
    const auto levelOne = fighters.Fighter(*Loadout::Parse("BrassArmChain+CannonFrog"), 1);
    const auto levelFive = fighters.Fighter(*Loadout::Parse("BrassArmChain+CannonFrog@5#5"), 2);
    // A part's level is no mech's.
    const auto partsOnly = fighters.Fighter(*Loadout::Parse("BrassArmChain+CannonFrog@5"), 3);
    // Four parts of defence 2.0 each, an arm of 1.05; each level adds 10 %, compounded.
    const double growth = std::pow(1.1, 4);
    EXPECT_FLOAT_EQ(levelOne->MechData->HitPoints, 100.0f);
    // Level 5 is four steps above level 1, so growth is 1.1^4 = 1.4641 and 100 hit points become
    // 146.41.
    EXPECT_FLOAT_EQ(levelFive->MechData->HitPoints, static_cast<float>(100.0 * growth));
    EXPECT_FLOAT_EQ(partsOnly->MechData->HitPoints, 100.0f);
    // Defence follows the parts' level alone: `@5` and `@5#5` agree here, though their hit points
    // differ.
    EXPECT_FLOAT_EQ(partsOnly->Defense(), levelFive->Defense());
    EXPECT_FLOAT_EQ(levelOne->Defense(), 8.0f);
    // 8.0 * 1.4641 = 11.7128. The tolerance is wider than that of `EXPECT_FLOAT_EQ`, which leaves
    // room for rounding when the parts are scaled and added.
    EXPECT_NEAR(levelFive->Defense(), 8.0 * growth, 1e-4);
    EXPECT_FLOAT_EQ(levelFive->EquippedArmData->DamageMultiplier, static_cast<float>(1.05 * growth));
    EXPECT_EQ(levelFive->EquippedArmData->Weapon, Velmor::PlayerWeapon::Chain);
    EXPECT_EQ(levelFive->EquippedArmData->AttackSetsData.size(), 2u);
    EXPECT_EQ(levelFive->EquippedCannonData->AttackData->Name, "GrenadeAttack");
    // The pilot is a part and takes the `@` level; the mech takes the `#` level, which is 1 when
    // left out.
    EXPECT_EQ(levelFive->EquippedPilotData->Level, 5);
    EXPECT_EQ(levelFive->MechData->Level, 5);
    EXPECT_EQ(partsOnly->MechData->Level, 1);
    EXPECT_EQ(levelFive->Id, 2);
}

}  // namespace
