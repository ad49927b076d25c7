// Runs one battle headless between two fighters driven by seeded random or scripted inputs and
// prints the result; with --synctest it also checks that rollback reproduces the battle.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <fstream>
#include <utility>

#include "bots/Bobot.h"
#include "bots/ProfileWriter.h"
#include "records/BattleData.h"
#include "records/JsonNode.h"
#include "simulation/content/FileData.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/synctest/SyncTest.h"
#include "tools/battle/BattleSetup.h"
#include "tools/battle/BotBattle.h"

using namespace Velmor;
using Velmor::Simulation::HeadlessBattle;
using Velmor::Simulation::InputScript;
using Velmor::Tools::LoadBattle;

namespace {

// Bots and dummies: one battle with a move log, or many seeded battles with the win counts;
// --record-profile cuts Player1's play of every battle into a bot profile.
int RunBotBattles(const std::string& resources, std::int32_t seconds, std::uint64_t seed,
                  const Tools::FighterSpec& p1, const Tools::FighterSpec& p2, std::int32_t battles,
                  bool moveLog, bool swap, const std::string& profilePath, bool synctest) {
    RandomGenerator::Shared().Seed(seed);
    std::int32_t wins[3] = {0, 0, 0};
    std::int64_t rollbacks = 0;
    std::vector<Ai::StateAndAction> profile;
    const std::shared_ptr<BattleData> battle =
        LoadBattle(resources, seconds, static_cast<std::int32_t>(seed));
    if (swap) {
        std::swap(battle->UserData1, battle->UserData2);
        battle->UserData1->Id = 1;
        battle->UserData2->Id = 2;
    }
    for (std::int32_t i = 0; i < battles; ++i) {
        const std::uint64_t battleSeed = seed + static_cast<std::uint64_t>(i);
        battle->Seed = static_cast<std::int32_t>(battleSeed);
        Tools::BotBattle run(*battle, p1, p2, battleSeed);
        run.PrintMoveLog = moveLog;
        run.Record = !profilePath.empty();
        run.RecordInputs = synctest;
        const Simulation::BattleResult result = run.Run(seconds * 60 + 1);
        ++wins[result.Winner];
        if (synctest) {
            // The same battle again from the inputs as they took effect, without its bots (whose
            // own state no snapshot holds), through the rollback check.
            Simulation::SyncTestOptions options;
            options.MaxTicks = seconds * 60 + 1;
            const auto report = Simulation::SyncTest::Run(
                *battle,
                Simulation::InputScript::Recorded(run.TakenInputs(1), Simulation::HeadlessBattle::FirstTick),
                Simulation::InputScript::Recorded(run.TakenInputs(2), Simulation::HeadlessBattle::FirstTick),
                options);
            if (!report.Passed) {
                std::fprintf(stderr, "Determinism check failed in battle %d:\n%s", i + 1,
                             report.Failure.c_str());
                return 1;
            }
            rollbacks += report.Rollbacks;
        }
        if (battles == 1 || moveLog) {
            std::printf("Battle %d: winner %s, ticks %d, health %g / %g\n", i + 1,
                        result.Winner == 0   ? "none"
                        : result.Winner == 1 ? "Player1"
                                             : "Player2",
                        result.Ticks, static_cast<double>(result.Health1),
                        static_cast<double>(result.Health2));
        }
        if (run.Record) {
            Ai::BattleRecording recording = run.Recording();
            recording.BattleData = battle;
            std::vector<Ai::StateAndAction> cut = Ai::Bobot::ReadReplay(recording);
            profile.insert(profile.end(), cut.begin(), cut.end());
        }
    }
    std::printf("Battles: %d\nPlayer1 wins: %d\nPlayer2 wins: %d\nDraws: %d\n", battles, wins[1], wins[2],
                wins[0]);
    if (synctest) {
        std::printf("Determinism check: passed, %lld rollbacks\n", static_cast<long long>(rollbacks));
    }
    if (!profilePath.empty()) {
        const std::string temporary = profilePath + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << Ai::ProfileWriter::Write(profile);
            if (!out) {
                throw std::runtime_error("cannot write " + temporary);
            }
        }
        if (std::rename(temporary.c_str(), profilePath.c_str()) != 0) {
            throw std::runtime_error("cannot replace " + profilePath);
        }
        std::printf("Profile: %zu entries written to %s\n", profile.size(), profilePath.c_str());
    }
    return 0;
}

InputScript MakeScript(const std::string& kind, std::uint64_t seed, std::int32_t phase) {
    return kind == "script" ? InputScript::Scripted(phase) : InputScript::Random(seed);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Plays one battle headless and prints the winner, the ticks, both healths and a state hash."};
    std::string resources = "Assets/Multiplayer/Resources/";
    std::uint64_t seed = 1;
    std::string p1 = "random";
    std::string p2 = "random";
    std::int32_t seconds = 60;
    bool synctest = false;
    app.add_option("--resources", resources, "The content folder (ends with /)")->capture_default_str();
    app.add_option("--seed", seed, "Seed of the random inputs")->capture_default_str();
    const CLI::Validator fighter(
        [](std::string& text) {
            return Tools::FighterSpec::Parse(text) ? std::string()
                                                   : "not random, script, idle, dummy or bot:NAME:D";
        },
        "random|script|idle|dummy|bot:PROFILE:DIFFICULTY");
    app.add_option("--p1", p1, "Player 1's inputs")->check(fighter)->capture_default_str();
    app.add_option("--p2", p2, "Player 2's inputs")->check(fighter)->capture_default_str();
    std::int32_t battles = 1;
    bool moveLog = false;
    bool swap = false;
    std::string profilePath;
    app.add_option("--battles", battles, "With bots or dummies: seeded battles to run (seed, seed + 1, ...)")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_flag("--log", moveLog, "With bots or dummies: print every state change and hit");
    app.add_flag("--swap", swap, "Player 1 takes the battle's second player record (its weapon)");
    app.add_option("--record-profile", profilePath,
                   "With bots or dummies: cut Player 1's play into this profile file");
    app.add_option("--seconds", seconds, "Battle length")->check(CLI::Range(1, 3600))->capture_default_str();
    app.add_flag("--synctest", synctest,
                 "Also check that every rollback of 1 to 8 ticks re-simulates exactly");
    CLI11_PARSE(app, argc, argv);
    if (!resources.empty() && resources.back() != '/') {
        resources += '/';
    }

    try {
        const Tools::FighterSpec spec1 = *Tools::FighterSpec::Parse(p1);
        const Tools::FighterSpec spec2 = *Tools::FighterSpec::Parse(p2);
        if (spec1.NeedsBotDriver() || spec2.NeedsBotDriver() || battles > 1 || !profilePath.empty()) {
            return RunBotBattles(resources, seconds, seed, spec1, spec2, battles, moveLog, swap, profilePath,
                                 synctest);
        }
        const auto battle = LoadBattle(resources, seconds, static_cast<std::int32_t>(seed));
        // A full battle plus the time-out tick.
        const std::int32_t maxTicks = seconds * 60 + 1;
        HeadlessBattle run(*battle, MakeScript(p1, seed * 2 + 1, 0), MakeScript(p2, seed * 2 + 2, 37));
        const Simulation::BattleResult result = run.Run(maxTicks);
        std::printf("Winner: %s\n", result.Winner == 0 ? "none" : result.Winner == 1 ? "Player1" : "Player2");
        std::printf("Ticks: %d\n", result.Ticks);
        std::printf("Health: %g / %g\n", static_cast<double>(result.Health1),
                    static_cast<double>(result.Health2));
        std::printf("Hash: %016llx\n", static_cast<unsigned long long>(result.Hash));
        if (synctest) {
            Simulation::SyncTestOptions options;
            options.MaxTicks = maxTicks;
            const auto report = Simulation::SyncTest::Run(*battle, MakeScript(p1, seed * 2 + 1, 0),
                                                          MakeScript(p2, seed * 2 + 2, 37), options);
            if (!report.Passed) {
                std::fprintf(stderr, "Determinism check failed:\n%s", report.Failure.c_str());
                return 1;
            }
            std::printf("Determinism check: passed, %d rollbacks\n", report.Rollbacks);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmor_battle: %s\n", error.what());
        return 1;
    }
    return 0;
}
