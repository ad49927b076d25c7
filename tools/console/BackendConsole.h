#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "records/MyData.h"
#include "records/RecordEnums.h"
#include "tools/console/RecordJson.h"

namespace Velmor {
class DataServer;
class ServerEnvironment;
namespace App {
class Game;
}
namespace Engine {
class Component;
class HeadlessRunner;
class Task;
}  // namespace Engine
}  // namespace Velmor

namespace Velmor::Tools {

// What the console cannot do as asked (no player yet, no such chest): a message for the user.
class ConsoleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ConsoleOptions {
    // The app's writable data folder: the local back end's database, the save game, the player
    // prefs and the analytics events. Made when missing.
    std::filesystem::path DataFolder;
    // The read-only assets: the configuration resources.
    std::filesystem::path AssetsFolder;
    // The shipped database the local back end starts from.
    std::filesystem::path ShippedDatabase;
    // The remote back end's API URL; none: the configured one.
    std::optional<std::string> RemoteUrl;
    // Makes the local back end's draws (opponents, chests, cards, tokens) repeat; none: the device's.
    std::optional<std::uint64_t> LocalSeed;
};

// One run of the app's back-end side, headless: the back-end facade over the local back end in the
// data folder and the remote back end, with the app controller's player record. Starting wakes
// both back ends and reloads the saved player; each operation runs the facade's task until its
// reply and the facade's follow-ups are through, and answers with the reply as JSON.
class BackendConsole {
public:
    explicit BackendConsole(ConsoleOptions options);
    ~BackendConsole();
    BackendConsole(const BackendConsole&) = delete;
    BackendConsole& operator=(const BackendConsole&) = delete;

    // None before a player was created in the folder.
    std::shared_ptr<MyData> Me() const;
    // The player, or ConsoleError naming what to do.
    MyData& RequirePlayer() const;

    Json CreateUser(const std::string& name);
    Json CreateBattle(std::int32_t overrideScore);
    Json FinishBattle(std::int32_t battleId, bool won);
    Json Chests() const;
    Json Unlock(std::int32_t chestId);
    Json OpenChest(std::int32_t chestId);
    // The daily offers and the gold packs.
    Json Shop() const;
    Json BuyOffer(std::int32_t offerId);
    // By the pack's name, e.g. Gold1000.
    Json BuyGold(const std::string& packName);
    Json Upgrade(ItemKind kind, std::int32_t partId);
    Json Equip(ItemKind kind, std::int32_t partId);
    Json Leaderboard();

    // How play decides its battles.
    struct PlayOptions {
        std::uint64_t Seed = 1;
        // Fight each battle with two bots through the match driver, on the content in this folder;
        // none: the winner is drawn from the seed, two wins in three.
        std::optional<std::filesystem::path> FightResources;
    };
    // Creates and finishes `count` battles; one line of the result per battle.
    Json Play(std::int32_t count, const PlayOptions& options);

private:
    // Runs a task on the console's host until it ends and the facade's own work is done; throws
    // when that takes longer than the bound.
    void Run(Engine::Task task, const char* what);
    template <typename T>
    Json Await(const char* what, Engine::Task task, const std::shared_ptr<std::optional<Response<T>>>& reply);
    std::int32_t RivalOf(std::int32_t battleId);
    // Whether the created battle was won (fought by bots when the options say so).
    bool Decide(std::int32_t number, const PlayOptions& options, const Json& created);

    std::unique_ptr<Engine::HeadlessRunner> runner;
    std::shared_ptr<App::Game> game;
    std::unique_ptr<ServerEnvironment> remoteEnvironment;
    DataServer* facade = nullptr;
    Engine::Component* host = nullptr;
};

// "pilot", "armor", "leg", "shield", "arm", "cannon"; none for anything else.
std::optional<ItemKind> ParseItemKind(const std::string& text);

}  // namespace Velmor::Tools
