/*
 * Loads the part catalog from a database into memory and collects a list of broken rules instead
 * of stopping at the first one. LoadCatalog must run first: it checks the tables and rows through
 * SQL and fills the parts that the later checks read, and those no longer touch the database. Each
 * check adds to one shared list of problems, which Check hands to the caller at the end. A row
 * that fails to load is left out of the parts, so it can cause further reports, such as a listed
 * name that names no part.
 */
#include "localbackend/CatalogCheck.h"

#include <SQLiteCpp/Database.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "localbackend/PartKinds.h"
#include "localbackend/SqlCommand.h"
#include "localbackend/StoredNames.h"
#include "localbackend/StubDataLoader.h"
#include "localbackend/TutorialParts.h"

namespace Velmor {
namespace {

using Rule = CatalogCheck::Rule;

// Owns one loaded row through its base type. Kind tells which derived record it is, and the
// static_casts in the checks rely on the two agreeing.
struct CatalogPart {
    ItemKind Kind;
    std::int32_t RankRequirement;
    std::unique_ptr<ItemData> Record;
};

// Holds references to the command and the timeline test, so both must outlive it. Check keeps all
// three within one call.
class Checker {
public:
    Checker(SqlCommand& command, const CatalogCheck::HasTimeline& hasTimeline)
        : command(command), hasTimeline(hasTimeline) {}

    void Report(Rule rule, std::string detail) { problems.push_back({rule, std::move(detail)}); }

    // Runs once per part kind, with the kind's type choosing the table, the record type and the
    // extra checks that are compiled in.
    void LoadCatalog() {
        ForEachPartKind([&](auto kind) {
            using Kind = decltype(kind);
            const std::string table = std::string(Kind::Name) + "s";
            for (const char* column : {"level", "points", "gold", "user_id", "chest_id"}) {
                if (!command
                         .Query("SELECT name FROM pragma_table_info(@table) WHERE name = @column",
                                {{"@table", table}, {"@column", column}})
                         .empty()) {
                    Report(Rule::CatalogColumns, table + " has a column " + std::string(column));
                }
            }
            for (const SqlRow row : command.Query("SELECT * FROM " + table)) {
                const std::string what = table + " row " + DescribeId(row);
                auto record = std::make_unique<typename Kind::Record>();
                try {
                    // Load turns the stored text into enum values, and comparing the text with
                    // StoredName afterwards catches a spelling that loads but differs from the one
                    // queries search for.
                    StubDataLoader::Load(*record, command, row);
                    // The chest and shop queries look parts up by the stored names themselves.
                    if (row.Text("rarity") != StoredName(record->Rarity)) {
                        Report(Rule::RowsLoad, what + ": rarity \"" + row.Text("rarity") +
                                                   "\" is not written \"" + StoredName(record->Rarity) +
                                                   "\"");
                    }
                    // Only arm records have a Weapon, so this must be decided at compile time; a
                    // plain if would not compile for the other kinds.
                    if constexpr (std::is_same_v<typename Kind::Record, ArmData>) {
                        if (row.Text("kind") != StoredName(record->Weapon)) {
                            Report(Rule::RowsLoad, what + ": kind \"" + row.Text("kind") +
                                                       "\" is not written \"" + StoredName(record->Weapon) +
                                                       "\"");
                        }
                    }
                    if constexpr (std::is_base_of_v<OffensiveItemData, typename Kind::Record>) {
                        for (const char* chance : {"critical_chance", "bleed_chance"}) {
                            const double value = row.Double(chance);
                            // Negating the whole range test reports a NaN as well, which value < 0
                            // or value > 1 would let through.
                            if (!(value >= 0.0 && value <= 1.0)) {
                                Report(Rule::RowsLoad, what + ": " + chance + " " + std::to_string(value) +
                                                           " is not a fraction from 0 to 1");
                            }
                        }
                    }
                    // A row with a wrong spelling or chance still becomes a part; only a
                    // BadRowError keeps it out. The move comes last because the record is used by
                    // the checks above.
                    parts.push_back({Kind::Kind, row.Int("rank_requirement"), std::move(record)});
                } catch (const BadRowError& error) {
                    Report(Rule::RowsLoad, what + ": " + error.what());
                }
            }
        });
    }

    // Gathers the rarities of a kind over all ranks, but tests the starting rarity only on parts
    // open to rank 1.
    void CheckRanksAndRarities() {
        ForEachPartKind([&](auto kind) {
            using Kind = decltype(kind);
            const std::string name(EnumName(Kind::Kind));
            bool rankOne = false;
            std::set<ItemRarity> rarities;
            for (const CatalogPart* part : Of(Kind::Kind)) {
                rarities.insert(part->Record->Rarity);
                // A requirement of 0 or below counts as rank 1 too. The rarity is inserted before
                // this skip, so a Legend part for rank 9 still satisfies the rarity rule.
                if (part->RankRequirement > 1) {
                    continue;
                }
                rankOne = true;
                const bool startingPart = Kind::Kind == ItemKind::Armor || Kind::Kind == ItemKind::Arm;
                if (startingPart && part->Record->Rarity != ItemRarity::Common) {
                    Report(Rule::CommonStartingArmorAndArm, *part->Record->Name + " is a " +
                                                                std::string(EnumName(part->Record->Rarity)) +
                                                                " " + name + " a rank-1 player can get");
                }
            }
            if (!rankOne) {
                Report(Rule::RankOnePartOfEveryKind, "no " + name + " has rank_requirement 1 or lower");
            }
            for (ItemRarity rarity :
                 {ItemRarity::Common, ItemRarity::Rare, ItemRarity::Epic, ItemRarity::Legend}) {
                // Common pilots are the one pair chests do not draw: for pilots three rarities are
                // required, for every other kind four.
                const bool drawn = !(Kind::Kind == ItemKind::Pilot && rarity == ItemRarity::Common);
                if (drawn && !rarities.contains(rarity)) {
                    Report(Rule::EveryChestRarity, "no " + std::string(EnumName(rarity)) + " " + name);
                }
            }
        });
    }

    // An arm's own attack and a cannon's attack are checked without a weapon, while attacks in the
    // arm's chains are checked with its weapon, so those may use a timeline of that weapon.
    void CheckAttacks() {
        for (const CatalogPart& part : parts) {
            const std::string& name = *part.Record->Name;
            if (part.Kind == ItemKind::Arm) {
                const auto& arm = static_cast<const ArmData&>(*part.Record);
                CheckAttack(name, arm.AttackData.get(), std::nullopt);
                for (const char* setName : {"Down", "Up"}) {
                    const AttackSetData* found = nullptr;
                    for (const auto& set : arm.AttackSetsData) {
                        if (set->Name == setName) {
                            // The first set with the name is the one checked; a second set of the
                            // same name is not looked at.
                            found = set.get();
                            break;
                        }
                    }
                    // A missing set and an empty one break the same rule, and found picks the
                    // wording: "has no attack set" or "has no attack in its set".
                    if (found == nullptr || found->AttacksData.empty()) {
                        Report(Rule::DownAndUpSets, name + " has no " +
                                                        (found ? "attack in its set " : "attack set ") +
                                                        "\"" + setName + "\"");
                        continue;
                    }
                    for (const auto& attack : found->AttacksData) {
                        CheckAttack(name, attack.get(), arm.Weapon);
                    }
                }
            } else if (part.Kind == ItemKind::Cannon) {
                CheckAttack(name, static_cast<const CannonData&>(*part.Record).AttackData.get(),
                            std::nullopt);
            }
        }
    }

    // Looks each wanted part up by kind and name together, so a part of another kind with the
    // right name does not count. The weapon is tested only for arms, where the cast to ArmData
    // holds.
    void CheckTutorialParts() {
        for (const TutorialPart& wanted : TutorialRivalParts) {
            const CatalogPart* found = nullptr;
            for (const CatalogPart* part : Of(wanted.Kind)) {
                if (*part->Record->Name == wanted.Name) {
                    found = part;
                }
            }
            const std::string kind(EnumName(wanted.Kind));
            if (found == nullptr) {
                Report(Rule::TutorialParts, "no " + kind + " named " + std::string(wanted.Name));
            } else if (wanted.Kind == ItemKind::Arm &&
                       static_cast<const ArmData&>(*found->Record).Weapon != TutorialRivalWeapon) {
                Report(Rule::TutorialParts,
                       std::string(wanted.Name) + " is not an " + StoredName(TutorialRivalWeapon));
            }
        }
    }

    // Compares the list and the catalog in both directions: the counts find repeats in the list,
    // seen finds repeats among parts, and the last loop finds listed names left without a part.
    void CheckNames(const std::vector<std::string>& partNames) {
        std::map<std::string, int> listed;
        for (const std::string& name : partNames) {
            // Testing for exactly 2 reports a repeated name once, even when it is listed three or
            // more times.
            if (++listed[name] == 2) {
                Report(Rule::NamesListed, name + " is listed twice");
            }
        }
        std::set<std::string> seen;
        for (const CatalogPart& part : parts) {
            const std::string& name = *part.Record->Name;
            // Unlike the listed names, each further part is reported: three parts sharing a name
            // give two problems.
            if (!seen.insert(name).second) {
                Report(Rule::NamesListed, name + " names two parts");
            }
            if (!listed.contains(name)) {
                Report(Rule::NamesListed, name + " is not in the list of names");
            }
        }
        for (const auto& [name, count] : listed) {
            if (!seen.contains(name)) {
                Report(Rule::NamesListed, name + " is listed but names no part");
            }
        }
    }

    std::vector<CatalogCheck::Problem> problems;

private:
    // The pointers lead into parts and would dangle if it grew, so call this only after
    // LoadCatalog has finished adding.
    std::vector<const CatalogPart*> Of(ItemKind kind) const {
        std::vector<const CatalogPart*> found;
        for (const CatalogPart& part : parts) {
            if (part.Kind == kind) {
                found.push_back(&part);
            }
        }
        return found;
    }

    // Names a row for a message even when its id cannot be read. Catching the error here keeps it
    // from escaping, since LoadCatalog calls this outside its own try block.
    static std::string DescribeId(const SqlRow& row) {
        try {
            return std::to_string(row.Int64("id"));
        } catch (const BadRowError&) {
            return "without an id";
        }
    }

    // Reports at most one problem per attack, testing in order that it exists with a name, that
    // the name parses as an action, and that the action has a timeline. Each test needs the one
    // before it.
    void CheckAttack(const std::string& part, const AttackData* attack, std::optional<PlayerWeapon> weapon) {
        const std::string where = weapon ? " in a chain of " + part : " of " + part;
        if (attack == nullptr || !attack->Name) {
            Report(Rule::AttacksHaveTimelines, "the attack" + where + " does not exist");
            return;
        }
        const auto action = ParseEnum<PlayerAction>(*attack->Name);
        if (!action) {
            Report(Rule::AttacksHaveTimelines,
                   "the attack " + *attack->Name + where + " is no fighter action");
        } else if (!hasTimeline(weapon, *action)) {
            Report(Rule::AttacksHaveTimelines,
                   "the attack " + *attack->Name + where + " has no move timeline" +
                       (weapon ? " for the " + StoredName(*weapon) : std::string()));
        }
    }

    SqlCommand& command;
    const CatalogCheck::HasTimeline& hasTimeline;
    std::vector<CatalogPart> parts;
};

}  // namespace

std::string CatalogCheck::Problem::Text() const {
    return std::string(EnumName(Broken)) + ": " + Detail;
}

std::vector<CatalogCheck::Problem> CatalogCheck::Check(const std::filesystem::path& database,
                                                       const HasTimeline& hasTimeline,
                                                       const std::vector<std::string>& partNames) {
    // Read-only mode also means a missing file is an error; SQLite does not create an empty
    // database in its place.
    SQLite::Database connection(database, SQLite::OPEN_READONLY);
    SqlCommand command(connection, false);
    Checker checker(command, hasTimeline);
    checker.LoadCatalog();
    checker.CheckRanksAndRarities();
    checker.CheckAttacks();
    checker.CheckTutorialParts();
    checker.CheckNames(partNames);
    // The explicit move is needed because a member of a local object is not moved implicitly on
    // return; without it the vector would be copied.
    return std::move(checker.problems);
}

std::vector<std::string> CatalogCheck::ReadPartNames(const std::filesystem::path& path) {
    std::vector<std::string> names;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Trimming the end drops the '\r' of Windows line ends, which would otherwise make every
        // name differ from the catalog's. Leading blanks stay, so " #x" is read as a name, not as
        // a comment.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            names.push_back(line);
        }
    }
    return names;
}

}  // namespace Velmor
