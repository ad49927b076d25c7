// Runs one battle headless between two fighters driven by seeded random or scripted inputs and
// prints the result; with --synctest it also checks that rollback reproduces the battle.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "records/BattleData.h"
#include "records/JsonNode.h"
#include "simulation/content/FileData.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/synctest/SyncTest.h"

using namespace Velmor;
using Velmor::Simulation::HeadlessBattle;
using Velmor::Simulation::InputScript;

namespace {

std::unique_ptr<BattleData> LoadBattle(const std::string& root, std::int32_t seconds, std::int32_t seed) {
    auto content = std::make_shared<const GameDataHolder>(FileData::ReadData(root));
    const auto document = JsonNode::Parse(FileData::ReadText(root + "Battle.json"));
    auto battle = std::make_unique<BattleData>();
    const FillResult filled = RecordFill::Fill(*battle, JsonNode(*document)["result"]);
    if (!filled) {
        throw std::runtime_error("Battle.json: " + filled.Error);
    }
    if (battle->UserData1 == nullptr || battle->UserData2 == nullptr) {
        throw std::runtime_error("Battle.json: the battle needs both players");
    }
    battle->GameDataHolder = std::move(content);
    battle->LengthInSeconds = seconds;
    battle->Seed = seed;
    battle->UserData1->Id = 1;
    battle->UserData2->Id = 2;
    return battle;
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
    app.add_option("--p1", p1, "Player 1's inputs")
        ->check(CLI::IsMember({"random", "script"}))
        ->capture_default_str();
    app.add_option("--p2", p2, "Player 2's inputs")
        ->check(CLI::IsMember({"random", "script"}))
        ->capture_default_str();
    app.add_option("--seconds", seconds, "Battle length")->check(CLI::Range(1, 3600))->capture_default_str();
    app.add_flag("--synctest", synctest,
                 "Also check that every rollback of 1 to 8 ticks re-simulates exactly");
    CLI11_PARSE(app, argc, argv);
    if (!resources.empty() && resources.back() != '/') {
        resources += '/';
    }

    try {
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
