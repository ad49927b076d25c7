// The back-end console: runs the back-end facade's operations on a data folder, headless, and prints
// each reply as JSON. The local back end serves the account, the economy and the battles; what the
// facade sends to the remote back end goes to --remote (else the configured back end). The JSON goes
// to standard output, the log to standard error.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "tools/console/BackendConsole.h"

using namespace Velmor;
using Velmor::Tools::BackendConsole;
using Velmor::Tools::Json;

namespace {

// A failed reply is printed like any other and ends the program with 1.
int Print(const Json& json) {
    std::cout << json.dump(2) << '\n';
    const auto success = json.find("success");
    // Only a top-level boolean false counts as failure. Views without a "success" key, such as the
    // player printed by "me", give 0. The type is tested before get<bool>(), which throws on other
    // types.
    return success != json.end() && success->is_boolean() && !success->get<bool>() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Runs the back-end facade's operations on a data folder and prints each reply as JSON."};
    // Exactly one subcommand must be given, which guarantees that `command` is set once parsing
    // succeeds; calling an empty std::function would throw.
    app.require_subcommand(1);
    Tools::ConsoleOptions options;
    std::string data;
    app.add_option("--data", data, "The app's writable data folder (made when missing)")->required();
    // The default is stored before the option is bound, so it survives when --assets is absent.
    // The existence check runs on a value from the command line, not on this default.
    options.AssetsFolder = VELMOR_CONSOLE_ASSETS;
    app.add_option("--assets", options.AssetsFolder, "The app's read-only assets folder")
        ->check(CLI::ExistingDirectory);
    options.ShippedDatabase = VELMOR_CONSOLE_DATABASE;
    app.add_option("--database", options.ShippedDatabase,
                   "The shipped database a new data folder starts from")
        ->check(CLI::ExistingFile);
    std::string remote;
    app.add_option("--remote", remote, "The remote back end's API URL (default: the configured one)");

    // Each command, run once the console has started.
    std::function<Json(BackendConsole&)> command;
    // The parse callback only stores the action in `command`, because no console exists while the
    // arguments are being read. The subcommand is returned so that its options can be chained onto
    // the call.
    auto subcommand = [&](const char* name, const char* about, std::function<Json(BackendConsole&)> run) {
        CLI::App* sub = app.add_subcommand(name, about);
        sub->callback([&command, run = std::move(run)] { command = run; });
        return sub;
    };

    // This and the option variables below are bound by reference: parsing writes them and the
    // stored action reads them later, so they must live until the command has run.
    std::string userName = "Guest";
    subcommand("create-user", "Creates the player of a new data folder", [&](BackendConsole& c) {
        return c.CreateUser(userName);
    })->add_option("name", userName, "The player's name");
    subcommand("me", "Prints the player", [](BackendConsole& c) { return Tools::ToJson(c.RequirePlayer()); });
    // Without --score, CreateBattle receives this -1, so passing --score -1 is the same as leaving
    // the option out.
    std::int32_t overrideScore = -1;
    subcommand("create-battle", "Creates a battle against a generated opponent", [&](BackendConsole& c) {
        return c.CreateBattle(overrideScore);
    })->add_option("--score", overrideScore, "The opponent's score instead of one near the player's");
    std::int32_t battleId = 0;
    std::string winner;
    CLI::App* finish = subcommand("finish-battle", "Finishes a battle", [&](BackendConsole& c) {
        return c.FinishBattle(battleId, winner == "me");
    });
    finish->add_option("battle", battleId, "The battle's id")->required();
    // The check limits the value to two words, which lets the action treat everything but "me" as
    // a loss. Without it a typo would count as a win for the rival.
    finish->add_option("--winner", winner, "Who won")->required()->check(CLI::IsMember({"me", "rival"}));
    subcommand("chests", "Prints the player's chests", [](BackendConsole& c) { return c.Chests(); });
    // Shared by unlock and open-chest, which works because a run has just one subcommand. The part
    // kind and id below are shared in the same way.
    std::int32_t chestId = 0;
    subcommand("unlock", "Starts a chest's unlock timer",
               [&](BackendConsole& c) { return c.Unlock(chestId); })
        ->add_option("chest", chestId, "The chest's id")
        ->required();
    subcommand("open-chest", "Opens a chest (an unlocking one for gems)",
               [&](BackendConsole& c) { return c.OpenChest(chestId); })
        ->add_option("chest", chestId, "The chest's id")
        ->required();
    subcommand("shop", "Prints the daily offers and the gold packs",
               [](BackendConsole& c) { return c.Shop(); });
    std::int32_t offerId = 0;
    subcommand("buy-offer", "Buys a daily offer", [&](BackendConsole& c) { return c.BuyOffer(offerId); })
        ->add_option("offer", offerId, "The offer's id")
        ->required();
    std::string pack;
    subcommand("buy-gold", "Buys a gold pack with gems", [&](BackendConsole& c) { return c.BuyGold(pack); })
        ->add_option("pack", pack, "Gold1000, Gold10000 or Gold100000")
        ->required();
    std::string kind;
    std::int32_t partId = 0;
    // The same parse the commands use, so a name the check passes always has a kind.
    const CLI::Validator kindCheck(
        [](std::string& text) {
            // For a CLI11 validator an empty string means the value is accepted; other text is the
            // error message.
            return Tools::ParseItemKind(text) ? std::string() : "not a part kind: " + text;
        },
        "KIND");
    CLI::App* upgrade = subcommand("upgrade", "Upgrades an owned part", [&](BackendConsole& c) {
        // Dereferenced without a test: the option is required and kindCheck has already parsed the
        // same text successfully.
        return c.Upgrade(*Tools::ParseItemKind(kind), partId);
    });
    upgrade->add_option("kind", kind, "pilot, armor, leg, shield, arm or cannon")
        ->required()
        ->check(kindCheck);
    upgrade->add_option("part", partId, "The part's id")->required();
    CLI::App* equip = subcommand("equip", "Equips an owned part", [&](BackendConsole& c) {
        return c.Equip(*Tools::ParseItemKind(kind), partId);
    });
    equip->add_option("kind", kind, "pilot, armor, leg, shield, arm or cannon")->required()->check(kindCheck);
    equip->add_option("part", partId, "The part's id")->required();
    subcommand("leaderboard", "Prints the local leaderboard",
               [](BackendConsole& c) { return c.Leaderboard(); });
    std::int32_t battles = 0;
    BackendConsole::PlayOptions play;
    bool fight = false;
    std::string resources = VELMOR_CONSOLE_RESOURCES;
    CLI::App* playCommand = subcommand("play", "Creates and finishes battles", [&](BackendConsole& c) {
        // Tested when the command runs, since the flag is not yet parsed when the lambda is made.
        // --resources without --fight therefore changes nothing, and the winners are drawn from
        // the seed.
        if (fight) {
            play.FightResources = resources;
        }
        return c.Play(battles, play);
    });
    playCommand->add_option("count", battles, "How many battles")->required()->check(CLI::Range(1, 10000));
    playCommand->add_option("--seed", play.Seed, "Seeds the results (or the fights)");
    playCommand->add_flag("--fight", fight, "Fight each battle with two bots through the match driver");
    playCommand->add_option("--resources", resources, "The content folder the fights are played on")
        ->check(CLI::ExistingDirectory);

    // On a bad command line, and also for --help, this macro returns from main. No console has
    // been built by then, so the data folder is not touched.
    CLI11_PARSE(app, argc, argv);
    options.DataFolder = data;
    // RemoteUrl is set only for a non-empty URL, so an empty --remote also falls back to the
    // configured one.
    if (!remote.empty()) {
        options.RemoteUrl = remote;
    }
    try {
        // Built inside the try block, so failures while starting are reported like those of the
        // command itself.
        BackendConsole console(options);
        return Print(command(console));
    } catch (const Tools::ConsoleError& error) {
        std::fprintf(stderr, "velmor_console: %s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmor_console: failed: %s\n", error.what());
        return 1;
    }
}
