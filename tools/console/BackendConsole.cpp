/*
 * Drives the game's back end without screens: a command starts a facade task on a headless engine,
 * steps frames until it is done and returns the reply as JSON. The constructor sets up the
 * statics, engine, player object, local service and facade in that order, then wakes the back end
 * and reloads a saved player. Commands find records by id in that player and pass them on as
 * pointers that keep it alive. Because the back end's state is static and is reset on construction
 * and destruction, only one console can be in use at a time.
 */
#include "tools/console/BackendConsole.h"

#include <chrono>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "backend/AppServices.h"
#include "backend/DataServer.h"
#include "backend/GoldPack.h"
#include "backend/SaveManager.h"
#include "backend/ServerEnvironment.h"
#include "backend/ShopItems.h"
#include "backend/StubServerEnvironment.h"
#include "core/RandomGenerator.h"
#include "engine/Component.h"
#include "engine/HeadlessRunner.h"
#include "engine/SceneObject.h"
#include "engine/TaskScheduler.h"
#include "localbackend/LocalRandom.h"
#include "localbackend/PartKinds.h"
#include "localbackend/StubDataService.h"
#include "records/RecordServices.h"
#include "runtime/LocalConfig.h"
#include "tools/battle/BattleSetup.h"
#include "tools/battle/MatchRun.h"

namespace Velmor::Tools {
namespace {

// The kind's name in lower case, as the command line takes it.
std::string PartName(ItemKind kind) {
    // Stays empty for a kind that ForEachPartKind does not visit.
    std::string name;
    ForEachPartKind([&](auto part) {
        if (decltype(part)::Kind == kind) {
            name = decltype(part)::Name;
        }
    });
    return name;
}

// The console's own host of the tasks it runs, as a screen is in the app.
class ConsoleHost : public Engine::Component {};

// Real time an operation may take, a remote request included.
constexpr auto OperationBound = std::chrono::seconds(60);
// Frames stepped at full speed before the loop starts sleeping: local operations finish within
// a few frames, a remote reply needs real time.
constexpr int FastFrames = 1200;

// The back end's statics start again with each run.
void ResetStatics() {
    // Called before a console is built and after its engine is gone. Removing the factory also
    // drops the options it captured, so a later console cannot get a service with the settings of
    // an earlier one.
    DataServer::ResetForTests();
    SaveManager::ResetForTests();
    ServerEnvironment::ResetForTests();
    StubServerEnvironment::SetServiceFactory(nullptr);
    LocalConfig::ResetForTests();
    AppServices::Reset();
    RecordServices::SetCurrentAccount(nullptr);
}

// A record of the player's as a shared argument of an operation: it shares the player record's
// life, so it stays valid however long the operation runs.
template <typename T>
std::shared_ptr<const T> Held(const std::shared_ptr<MyData>& owner, const T* record) {
    // This is the aliasing constructor of shared_ptr: the pointer leads to the record, but the
    // count it holds is the owner's. The record must therefore be one that the owner keeps, and it
    // is not deleted on its own.
    return std::shared_ptr<const T>(owner, record);
}

// Looks through the slot chests first and then the four single ones, and returns the first match.
// It never returns null: an unknown id throws, so the callers use the result directly.
const ChestData* FindChest(const MyData& player, std::int32_t chestId) {
    std::vector<const ChestData*> chests;
    if (player.SlotChestsData) {
        for (const auto& chest : *player.SlotChestsData) {
            chests.push_back(chest.get());
        }
    }
    for (const auto* chest : {player.FreeChestData.get(), player.CrownChestData.get(),
                              player.ShopChestData1.get(), player.ShopChestData2.get()}) {
        chests.push_back(chest);
    }
    for (const ChestData* chest : chests) {
        // Any of the collected pointers may be null, as a player need not have every chest.
        if (chest != nullptr && chest->Id == chestId) {
            return chest;
        }
    }
    throw ConsoleError("the player has no chest " + std::to_string(chestId) + " (see chests)");
}

// Returns the part as its base record, found in the list of its own kind, and throws instead of
// returning null. Equip relies on this when it casts the part back to its exact type.
const ItemData* FindPart(const MyData& player, ItemKind kind, std::int32_t partId) {
    const ItemData* found = nullptr;
    ForEachPartKind([&](auto part) {
        const auto& owned = decltype(part)::Owned(player);
        // A player without a list of this kind simply owns no such part. The return leaves only
        // the visit of this one kind, which is why the result is carried out through found.
        if (decltype(part)::Kind != kind || !owned) {
            return;
        }
        for (const auto& candidate : *owned) {
            if (candidate->Id == partId) {
                found = candidate.get();
            }
        }
    });
    if (found == nullptr) {
        throw ConsoleError("the player has no " + PartName(kind) + " " + std::to_string(partId) +
                           " (see me)");
    }
    return found;
}

// The callback holds its own share of the reply, so an answer has a valid place to go even after
// the waiting command has given up. A second answer overwrites the first.
template <typename T>
ResponseCallback<T> Keep(const std::shared_ptr<std::optional<Response<T>>>& reply) {
    return [reply](Response<T> answer) { *reply = std::move(answer); };
}

template <typename T>
std::shared_ptr<std::optional<Response<T>>> NewReply() {
    // Starts empty, which means no answer yet. That is different from an answer that reports a
    // failure, and Await treats the two differently.
    return std::make_shared<std::optional<Response<T>>>();
}

}  // namespace

// The reverse of PartName. The text must match exactly, and an unknown one gives an empty result
// for the caller to handle.
std::optional<ItemKind> ParseItemKind(const std::string& text) {
    std::optional<ItemKind> kind;
    ForEachPartKind([&](auto part) {
        if (decltype(part)::Name == text) {
            kind = decltype(part)::Kind;
        }
    });
    return kind;
}

BackendConsole::BackendConsole(ConsoleOptions options) {
    std::error_code error;
    // With the error code this call does not throw, and a folder that already exists is no error.
    // The extra test confirms that the path really is a folder.
    std::filesystem::create_directories(options.DataFolder, error);
    if (error || !std::filesystem::is_directory(options.DataFolder)) {
        throw ConsoleError("the data folder " + options.DataFolder.string() +
                           " cannot be made: " + error.message());
    }
    ResetStatics();
    runner = std::make_unique<Engine::HeadlessRunner>(
        Engine::HostOptions{options.AssetsFolder, options.DataFolder, nullptr}, 1.0 / 60.0);
    game = std::make_shared<App::Game>();
    // Both registries get the same object that Me() reads, so the back end and the commands look
    // at one player.
    AppServices::SetCurrentPlayer(game);
    RecordServices::SetCurrentAccount(game);
    StubDataService::Install();
    // The lambda copies the two options because it is called later, when the constructor's
    // argument may be gone. With a seed, every service it makes starts the same random sequence
    // again; without one, the service's default stays in place.
    StubServerEnvironment::SetServiceFactory([shipped = options.ShippedDatabase, seed = options.LocalSeed] {
        StubDataService::Options local;
        local.ShippedDatabase = shipped;
        if (seed) {
            local.Random = std::make_shared<LocalRandom>(*seed);
        }
        return std::make_unique<StubDataService>(std::move(local));
    });

    Engine::Host& engine = runner->GetHost();
    // Only borrowed: the component belongs to the engine inside the runner, so this pointer, like
    // host below, is good only as long as the runner is.
    facade = &engine.CreateObject("DataServer").AddComponent<DataServer>();
    // The local environment is passed on as it was and only the remote one is exchanged. A member
    // owns the new one, so it outlives this constructor.
    if (options.RemoteUrl) {
        remoteEnvironment = std::make_unique<ServerEnvironment>(*options.RemoteUrl, "");
        facade->UseEnvironments(*facade->server, *remoteEnvironment);
    }
    host = &engine.CreateObject("Console").AddComponent<ConsoleHost>();

    // Needs the host created above, since Run starts its tasks there. Both wake-ups run to their
    // end before the credentials are looked at. Without valid ones the console starts with no
    // player, and create-user is the way to make one.
    Run(facade->WakeUp(), "waking the local back end");
    Run(facade->RemoteWakeUp(), "waking the remote back end");
    if (facade->HasValidCredentials()) {
        // The local back end reloads the saved player on the configuration request.
        const auto reply = NewReply<ConfigData>();
        Run(facade->GetConfig(Keep(reply)), "reloading the player");
        const std::string folder = options.DataFolder.string();
        // Tested before the general failure below, because this case has a known cause and
        // deserves the more exact message.
        if (reply->has_value() && (*reply)->AuthError) {
            throw ConsoleError("the save game in " + folder + " names a player the database " +
                               std::string(StubDataService::FileName) +
                               " beside it does not hold (was it replaced?)");
        }
        // Covers three cases: no answer at all, an answer that reports a failure, and a success
        // that still left no player behind.
        if (!reply->has_value() || !(*reply)->Success() || !Me()) {
            throw ConsoleError("the saved player could not be loaded from " + folder + ": " +
                               (reply->has_value() ? (*reply)->HttpErrorCode : std::string("no answer")));
        }
    }
}

BackendConsole::~BackendConsole() {
    // The engine goes first, so that its components are destroyed while the statics they were
    // working with are still in place.
    runner.reset();
    ResetStatics();
}

std::shared_ptr<MyData> BackendConsole::Me() const {
    return game->MyData();
}

// The reference does not keep the player alive. Commands that start a task therefore pass Held
// pointers instead, and Play asks for the player again after each battle.
MyData& BackendConsole::RequirePlayer() const {
    if (!Me()) {
        throw ConsoleError("there is no player in this data folder yet: run create-user first");
    }
    return *Me();
}

// The one place where engine frames pass. It blocks until the task is done and throws when the
// task fails or exceeds the time bound; what serves only as the name in those messages.
void BackendConsole::Run(Engine::Task task, const char* what) {
    Engine::TaskHandle handle = host->StartTask(std::move(task));
    Engine::TaskScheduler& tasks = runner->GetHost().Tasks();
    // A steady clock, so that a change of the system time neither shortens nor extends the wait.
    const auto deadline = std::chrono::steady_clock::now() + OperationBound;
    // Until the task and what the facade runs for itself (the remote score, the second name
    // reply) are done.
    for (int frame = 0; !handle.IsDone() || tasks.Count() > 0; ++frame) {
        // Checked before each frame, so a single long step can overrun the bound. Only the task
        // started here is stopped.
        if (std::chrono::steady_clock::now() > deadline) {
            handle.Stop();
            throw ConsoleError(std::string(what) + " took longer than " +
                               std::to_string(OperationBound.count()) + " s");
        }
        runner->Step();
        // The frames 0 to 1200 run without a pause. From frame 1201 on each one is followed by a
        // sleep of at least a millisecond, so waiting for a remote reply does not keep a processor
        // busy.
        if (frame > FastFrames) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Looks only at the task started here; a failure of the facade's own tasks is not reported by
    // this line.
    if (handle.Failed()) {
        throw ConsoleError(std::string(what) + " failed (see the log above)");
    }
}

// The reply must be the same object that was given to Keep for this task. A task that ends without
// an answer throws, but an answer that reports a failure is returned as JSON, so callers have to
// look at its success field.
template <typename T>
Json BackendConsole::Await(const char* what, Engine::Task task,
                           const std::shared_ptr<std::optional<Response<T>>>& reply) {
    Run(std::move(task), what);
    if (!reply->has_value()) {
        throw ConsoleError(std::string("the back end did not answer ") + what);
    }
    return ReplyJson(**reply);
}

Json BackendConsole::CreateUser(const std::string& name) {
    // One data folder holds one player, so a second one is refused before anything is sent.
    if (const auto player = Me()) {
        throw ConsoleError("this data folder already has a player (id " + std::to_string(player->Id) +
                           "); use another folder for a new one");
    }
    const auto reply = NewReply<MyData>();
    return Await("create-user", facade->CreateUser(name, Keep(reply)), reply);
}

Json BackendConsole::CreateBattle(std::int32_t overrideScore) {
    const auto reply = NewReply<BattleData>();
    // RequirePlayer throws while the arguments are being built, so without a player no task is
    // started.
    return Await("create-battle", facade->CreateBattle(RequirePlayer().Id, Keep(reply), overrideScore),
                 reply);
}

// Asks the back end for the battle and returns the first fighter whose id is not the player's. A
// battle with no such fighter throws, as there would be nobody to name as the winner.
std::int32_t BackendConsole::RivalOf(std::int32_t battleId) {
    const std::int32_t me = RequirePlayer().Id;
    const auto reply = NewReply<BattleData>();
    Run(facade->GetBattle(battleId, Keep(reply)), "get-battle");
    if (!reply->has_value() || !(*reply)->Success() || !(*reply)->Result) {
        throw ConsoleError("there is no battle " + std::to_string(battleId) + " of this player");
    }
    const BattleData& battle = *(*reply)->Result;
    for (const auto& user : {battle.UserData1, battle.UserData2}) {
        if (user && user->Id != me) {
            return user->Id;
        }
    }
    throw ConsoleError("the battle " + std::to_string(battleId) + " has no rival");
}

// The back end wants the winner's id, not a yes or no. If player 7 fought 12, a win sends 7
// straight away, while a loss first needs a request for the battle to learn the 12.
Json BackendConsole::FinishBattle(std::int32_t battleId, bool won) {
    const std::int32_t winner = won ? RequirePlayer().Id : RivalOf(battleId);
    const auto reply = NewReply<BattleData>();
    return Await("finish-battle", facade->FinishBattle(battleId, winner, Keep(reply)), reply);
}

Json BackendConsole::Chests() const {
    const MyData& player = RequirePlayer();
    // Converting the whole player and picking four keys keeps the chests in the same form as in
    // the full player record. ToJson has to supply all four keys.
    const Json all = ToJson(player);
    Json json;
    for (const char* key : {"slot_chests", "free_chest", "crown_chest", "shop_chests"}) {
        json[key] = all[key];
    }
    return json;
}

Json BackendConsole::Unlock(std::int32_t chestId) {
    const auto reply = NewReply<ChestData>();
    // An unknown chest id throws in FindChest before the request is made. Held keeps the player,
    // and the chest with it, for as long as the task needs them.
    return Await("unlock",
                 facade->StartUnlockChest(Held(Me(), FindChest(RequirePlayer(), chestId)), Keep(reply)),
                 reply);
}

Json BackendConsole::OpenChest(std::int32_t chestId) {
    const auto reply = NewReply<ChestData>();
    return Await("open-chest",
                 facade->OpenChest(Held(Me(), FindChest(RequirePlayer(), chestId)), Keep(reply)), reply);
}

Json BackendConsole::Shop() const {
    const MyData& player = RequirePlayer();
    Json packs = Json::array();
    // Every entry of the shop list is shown here, whatever its type, while BuyGold accepts only
    // the gold packs among them.
    for (const auto& entry : ShopItems::List()) {
        packs.push_back(ToJson(*entry));
    }
    Json json;
    json["gold"] = player.Gold;
    json["gems"] = player.Gems;
    json["offers"] = ToJson(player)["shop_offers"];
    json["gold_packs"] = std::move(packs);
    return json;
}

Json BackendConsole::BuyOffer(std::int32_t offerId) {
    const MyData& player = RequirePlayer();
    const ShopMechItemData* offer = nullptr;
    // A player without an offer list is treated like one whose list lacks the id: both end in the
    // error below.
    if (player.ShopMechItemsData) {
        for (const auto& candidate : *player.ShopMechItemsData) {
            if (candidate->Id == offerId) {
                offer = candidate.get();
            }
        }
    }
    if (offer == nullptr) {
        throw ConsoleError("the shop has no offer " + std::to_string(offerId) + " (see shop)");
    }
    const auto reply = NewReply<ShopMechItemData>();
    return Await("buy-offer", facade->BuyMechItem(Held(Me(), offer), Keep(reply)), reply);
}

Json BackendConsole::BuyGold(const std::string& packName) {
    // Called only for its exception; the player itself is not used here.
    RequirePlayer();
    for (const auto& entry : ShopItems::List()) {
        // The list can hold other entries. For those the cast gives null and the search moves on.
        // The pack is already a shared pointer, so it needs no Held.
        if (const auto pack = std::dynamic_pointer_cast<const GoldPack>(entry);
            pack && pack->Name() == packName) {
            const auto reply = NewReply<ServerData>();
            return Await("buy-gold", facade->BuyGold(pack, Keep(reply)), reply);
        }
    }
    throw ConsoleError("there is no gold pack " + packName + " (see shop)");
}

Json BackendConsole::Upgrade(ItemKind kind, std::int32_t partId) {
    const ItemData* part = FindPart(RequirePlayer(), kind, partId);
    const auto reply = NewReply<ItemData>();
    // Upgrading works on the base record, so one call serves every kind. Equip below needs the
    // exact type instead.
    return Await("upgrade", facade->UpgradeItem(Held(Me(), part), Keep(reply)), reply);
}

Json BackendConsole::Equip(ItemKind kind, std::int32_t partId) {
    const ItemData* part = FindPart(RequirePlayer(), kind, partId);
    Json json;
    ForEachPartKind([&](auto kindOf) {
        using Record = typename decltype(kindOf)::Record;
        // The body is compiled for every kind but runs only for the matching one. The cast is
        // valid there because FindPart took the part from the list of this same kind.
        if (decltype(kindOf)::Kind == kind) {
            const auto reply = NewReply<Record>();
            json = Await("equip",
                         facade->Equip<Record>(Held(Me(), static_cast<const Record*>(part)), Keep(reply)),
                         reply);
        }
    });
    return json;
}

Json BackendConsole::Leaderboard() {
    const auto reply = NewReply<UserData>();
    // Makes no check for a player of its own, unlike most of the commands above.
    return Await("leaderboard", facade->Leaderboard(Keep(reply)), reply);
}

// Returns whether the player won battle number of the series. The seed depends on that number, so
// a series can be repeated: with Seed 10 the first battle draws from 11 and the second from 12.
bool BackendConsole::Decide(std::int32_t number, const PlayOptions& options, const Json& created) {
    const std::uint64_t seed = options.Seed + static_cast<std::uint64_t>(number);
    if (!options.FightResources) {
        RandomGenerator draw(seed);
        // The upper end is not included, as its use for an array index below also shows. The draw
        // is 0, 1 or 2, and two of the three count as a win.
        return draw.Range(0, 3) < 2;
    }
    const std::shared_ptr<const BattleData> battle =
        LoadBattle(options.FightResources->string(), 63, static_cast<std::int32_t>(seed));
    // The opponent plays the bot profile and difficulty the back end gave it; the player one of the
    // same profiles, drawn from the seed, at the same difficulty.
    FighterSpec player;
    player.Kind = FighterSpec::Kind::Bot;
    RandomGenerator draw(seed);
    player.Profile = StubDataService::DefenderBotNames[static_cast<std::size_t>(
        draw.Range(0, static_cast<std::int32_t>(StubDataService::DefenderBotNames.size())))];
    // Starts as a copy, so the rival fights with the player's own profile when the reply names no
    // bot for the defender.
    FighterSpec rival = player;
    const Json& defender = created["result"]["defender"];
    if (defender.is_object() && defender["bot_name"].is_string()) {
        rival.Profile = defender["bot_name"].get<std::string>();
    }
    rival.Difficulty = created["result"]["bot_difficulty"].get<float>();
    player.Difficulty = rival.Difficulty;
    // The player is passed as the first fighter, which is why winner 1 below means that the player
    // won.
    const MatchReport report = PlayLocal(battle, player, rival, seed);
    // A draw counts as a loss: the back end knows only a winner.
    return report.Result.Winner == 1;
}

// Plays the battles one after another and stops at the first create or finish that reports a
// failure. The battles done so far are then returned together with that reply, under "failed". An
// exception, such as a timeout, loses them.
Json BackendConsole::Play(std::int32_t count, const PlayOptions& options) {
    Json battles = Json::array();
    for (std::int32_t number = 1; number <= count; ++number) {
        const Json created = CreateBattle(-1);
        if (!created["success"].get<bool>()) {
            return {{"battles", battles}, {"failed", created}};
        }
        const std::int32_t battleId = created["result"]["id"].get<std::int32_t>();
        // The fight is settled here, between the two requests; the back end learns only who won.
        const bool won = Decide(number, options, created);
        const Json finished = FinishBattle(battleId, won);
        if (!finished["success"].get<bool>()) {
            return {{"battles", battles}, {"failed", finished}};
        }
        // Fetched again after the battle is finished, so that the line shows the score, rank and
        // money of that moment.
        const MyData& me = RequirePlayer();
        Json line;
        line["battle"] = battleId;
        line["won"] = won;
        line["score"] = me.Score;
        line["rank"] = me.Rank;
        line["gold"] = me.Gold;
        line["gems"] = me.Gems;
        // A won battle's chest is the player's; a lost one's went to the opponent.
        const Json& chest = finished["result"]["chest"];
        line["chest"] = won && !chest.is_null() ? chest["kind"] : Json(nullptr);
        battles.push_back(std::move(line));
    }
    return {{"battles", battles}};
}

}  // namespace Velmor::Tools
