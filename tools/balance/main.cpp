// Plays seeded battles between loadouts built from the shipped catalog and prints how they went:
// who wins each pairing in both seat orders, how many battles end by knock-out, how long they last
// and what a landed hit of each attack kind deals.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "core/Log.h"
#include "tools/balance/BalanceRun.h"

using namespace Velmor;

namespace {

// The level-1 mechs a player can start with: each arm kind with each cannon kind.
const std::vector<std::string> StartingLoadouts{
    "SpikeArmAxe+CannonFish", "SpikeArmAxe+CannonFrog",   "RustArmFist+CannonFish",
    "RustArmFist+CannonFrog", "BrassArmChain+CannonFish", "BrassArmChain+CannonFrog",
};

// Each text must already be well formed, since the parse result is used without a check; texts
// from the command line have passed the same Parse in their option's validator.
std::vector<Tools::Loadout> ParseLoadouts(const std::vector<std::string>& texts) {
    std::vector<Tools::Loadout> loadouts;
    for (const std::string& text : texts) {
        loadouts.push_back(*Tools::Loadout::Parse(text));
    }
    return loadouts;
}

}  // namespace

// Reads the options into locals, turns them into typed values once they have all been checked,
// then runs the battles and prints the report. Exceptions from the run end up on stderr with exit
// code 1.
int main(int argc, char** argv) {
    CLI::App app{
        "Plays seeded battles between loadouts from the shipped catalog, each pairing in both seat "
        "orders, and prints the matrices of win rates, knock-outs and battle lengths, and the damage "
        "of a landed hit by attack kind."};
    Tools::BalanceOptions options;
    options.Database = VELMOR_SHIPPED_DATABASE;
    options.Resources = "Assets/Multiplayer/Resources/";
    // The options that need converting are bound to plain locals and copied into the options
    // struct after parsing.
    std::string database = options.Database.string();
    std::vector<std::string> rows = StartingLoadouts;
    std::vector<std::string> columns;
    std::string driver = "bot:none:0.6";
    std::string rival;
    // Held in 64 bits so that adding the number of battles below cannot overflow before it is
    // compared with the 32-bit limit.
    std::int64_t seed = options.Seed;
    app.add_option("--database", database, "The database whose catalog the parts come from")
        ->check(CLI::ExistingFile)
        ->capture_default_str();
    app.add_option("--resources", options.Resources, "The battle content folder")
        ->check(CLI::ExistingDirectory)
        ->capture_default_str();
    const CLI::Validator loadout(
        [](std::string& text) {
            // CLI11 takes an empty string as acceptance and any other as the error to show.
            return Tools::Loadout::Parse(text)
                       ? std::string()
                       : "not ARM+CANNON[+PILOT+ARMOR+LEG+SHIELD][@LEVEL][#MECHLEVEL]: " + text;
        },
        "ARM+CANNON[+PILOT+ARMOR+LEG+SHIELD][@LEVEL][#MECHLEVEL]");
    // The comma separates loadouts, so "A+B,C+D@5" is two rows, and a list given here replaces the
    // starting loadouts.
    app.add_option("--loadouts", rows, "The rows' loadouts (part names from the catalog)")
        ->check(loadout)
        ->delimiter(',')
        ->capture_default_str();
    // Has no default to show: a list left empty is what tells the code after parsing to reuse the
    // rows.
    app.add_option("--against", columns, "The columns' loadouts (by default the rows')")
        ->check(loadout)
        ->delimiter(',');
    const CLI::Validator fighter(
        [](std::string& text) {
            return Tools::FighterSpec::Parse(text) ? std::string()
                                                   : "not random, script, idle, dummy or bot:NAME:D";
        },
        "random|script|idle|dummy|bot:PROFILE:DIFFICULTY");
    app.add_option("--bot", driver, "Who drives the rows' mechs (PROFILE none: the tactics alone)")
        ->check(fighter)
        ->capture_default_str();
    app.add_option("--rival", rival, "Who drives the columns' mechs (by default the same as --bot)")
        ->check(fighter);
    app.add_option("--battles", options.BattlesPerSeat, "Seeded battles of each pairing in each seat order")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--seed", seed, "The first battle's seed")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{std::numeric_limits<std::int32_t>::max()}))
        ->capture_default_str();
    app.add_option("--seconds", options.Seconds, "Battle length")
        ->check(CLI::Range(1, 3600))
        ->capture_default_str();
    app.add_option("--threads", options.Threads, "Battles played at once")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    // Needs two options at once, so it runs as a callback after both are read. A seed of
    // 2147483600 with 48 battles ends exactly at 2147483647 and passes; with 49 it is refused. The
    // error is thrown inside the parse, so it is reported like any other bad option.
    app.callback([&] {
        if (seed + options.BattlesPerSeat - 1 > std::numeric_limits<std::int32_t>::max()) {
            throw CLI::ValidationError("--seed",
                                       "the last battle's seed, seed + battles - 1, must stay below 2^31");
        }
    });
    // Returns from main on a bad option or a request for help, so the code below sees only values
    // that passed their checks.
    CLI11_PARSE(app, argc, argv);
    // With the slash added, "Data" and "Data/" reach the battle code as the same text.
    if (!options.Resources.empty() && options.Resources.back() != '/') {
        options.Resources += '/';
    }
    options.Database = database;
    // The narrowing loses nothing, as the option's range ends at the largest 32-bit value.
    options.Seed = static_cast<std::int32_t>(seed);
    options.Rows = ParseLoadouts(rows);
    // Falling back to the rows here, and to the same driver below, makes both sides equal, the
    // case in which a pairing is played once and mirrored.
    options.Columns = ParseLoadouts(columns.empty() ? rows : columns);
    options.RowDriver = *Tools::FighterSpec::Parse(driver);
    options.ColumnDriver = *Tools::FighterSpec::Parse(rival.empty() ? driver : rival);
    // The bots' tactic notes would drown the matrices.
    Log::SetMinimumLevel(LogLevel::Warning);
    try {
        const Tools::BalanceReport report = Tools::RunBalance(options);
        // The whole report is built before anything is printed, so a failure leaves stdout empty.
        // It goes through fputs because a percent sign in it must not be read as a format.
        std::fputs(Tools::FormatReport(options, report).c_str(), stdout);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmor_balance: %s\n", error.what());
        return 1;
    }
    return 0;
}
