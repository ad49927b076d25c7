/*
 * Plays the console's back end through a new player's early game and checks that all of it lasts.
 * One test drives BackendConsole inside the process: ten bot battles, the chests they win, an
 * upgrade and a gold pack, after which a second console opened on the same folder must show the
 * same player. It then compares the analytics file with the requests the loopback back end
 * received. The other test runs the console program as a separate process and checks its exit
 * codes and messages, in an order where later cases need the player an earlier one created.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "records/RecordServices.h"
#include "tests/support/LoopbackBackEnd.h"
#include "tests/support/ShippedContent.h"
#include "tests/support/ToolRun.h"
#include "tools/console/BackendConsole.h"

namespace Velmor::Testing {
namespace {

using Tools::BackendConsole;
using Tools::Json;

// Both ends of the signed traffic share this key: the fixture writes it to config.ini for the
// console and hands it to the loopback back end. If the two differed, the SignatureValid check at
// the end of the first test would fail.
constexpr const char* TestKey = "ConsoleTestSigningKey0123456789a";

// The chest timers' clock, moved by the test.
class SettableClock : public IRecordClock {
public:
    DateTime UtcNow() const override { return DateTime::FromUnixMilliseconds(now); }
    // Local time equals UTC here, so nothing the test sees depends on the time zone of the
    // machine.
    DateTime ToLocal(DateTime utc) const override { return utc; }
    void AdvanceSeconds(std::int64_t seconds) { now += seconds * 1000; }
    // In milliseconds, which is why AdvanceSeconds multiplies by 1000: a day of 86400 seconds adds
    // 86400000. Time stands still between those calls.
    std::int64_t now = 1'767'000'000'000;
};

// Reads a file holding one JSON value per line. A file that cannot be opened gives an empty list,
// so the caller's counts come out as zero instead of an error here.
std::vector<Json> JsonLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<Json> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(Json::parse(line));
    }
    return lines;
}

class ConsoleRun : public ::testing::Test {
protected:
    ConsoleRun() {
        // The folder name carries only the process id, so a run that stopped early may have left
        // one behind under the same name. An old player in it would break the check that a fresh
        // console has none.
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch / "Assets" / "Resources");
        // The stream is a temporary: it is closed, and the text flushed, at the end of this
        // statement, before a console can read the file.
        std::ofstream(scratch / "Assets" / "Resources" / "config.ini")
            << "[server]\nsigningkey=" << TestKey << "\n";
        RecordServices::SetClock(clock);
        remote.Start();
    }
    ~ConsoleRun() override {
        RecordServices::Reset();
        std::filesystem::remove_all(scratch);
    }

    // Each call gives the same folders, seed and remote address, which is what lets a second
    // console stand for a restart of the first.
    Tools::ConsoleOptions Options() const {
        Tools::ConsoleOptions options;
        options.DataFolder = scratch / "Data";
        options.AssetsFolder = scratch / "Assets";
        options.ShippedDatabase = VELMOR_SHIPPED_DATABASE;
        options.RemoteUrl = remote.Url();
        options.LocalSeed = 26;
        return options;
    }

    // Unlocks each of the player's slot chests in turn, waits out its timer and opens it.
    int OpenTheChestsWon(BackendConsole& console) {
        int opened = 0;
        while (!console.RequirePlayer().SlotChestsData->empty()) {
            const std::int32_t chest = console.RequirePlayer().SlotChestsData->front()->Id;
            const Json unlocked = console.Unlock(chest);
            EXPECT_TRUE(unlocked["success"].get<bool>()) << unlocked.dump();
            clock->AdvanceSeconds(24 * 3600);
            const Json chestOpened = console.OpenChest(chest);
            EXPECT_TRUE(chestOpened["success"].get<bool>()) << chestOpened.dump();
            // A chest that failed to open may still be at the front of the list, and the loop
            // would then go round for ever on it.
            if (!chestOpened["success"].get<bool>()) {
                break;
            }
            ++opened;
        }
        return opened;
    }

    // The first part the player can pay to upgrade; kind and id.
    static std::optional<std::pair<ItemKind, std::int32_t>> Upgradable(const MyData& me) {
        const Json parts = Tools::ToJson(me)["parts"];
        // The map sorts by key, so the search order is armors, arms, cannons, legs, pilots,
        // shields, whatever order the entries are written in.
        for (const auto& [list, kind] : std::map<std::string, ItemKind>{{"pilots", ItemKind::Pilot},
                                                                        {"armors", ItemKind::Armor},
                                                                        {"legs", ItemKind::Leg},
                                                                        {"shields", ItemKind::Shield},
                                                                        {"arms", ItemKind::Arm},
                                                                        {"cannons", ItemKind::Cannon}}) {
            for (const Json& part : parts[list]) {
                // Both costs must be covered: a part with points enough is passed over while the
                // gold is short.
                if (part["points"] >= part["points_to_upgrade"] &&
                    me.Gold >= part["gold_to_upgrade"].get<int>()) {
                    return std::pair(kind, part["id"].get<std::int32_t>());
                }
            }
        }
        return std::nullopt;
    }

    std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("velmor-console-" + std::to_string(::getpid()));
    // Shared with RecordServices, so moving it through this pointer moves the time the services
    // read.
    std::shared_ptr<SettableClock> clock = std::make_shared<SettableClock>();
    LoopbackBackEnd remote{TestKey};
};

// A player's first ten battles, fought by bots, the chests they won, an upgrade and a gold pack;
// then the app starts again on the same folder.
TEST_F(ConsoleRun, PlaysTheFirstBattlesChestsUpgradeAndPurchaseAndARestartBringsItAllBack) {
    Json before;
    {
        // The inner block ends this console's life before the restarted one is built, so the
        // second can only know what the first left in the folder.
        BackendConsole console(Options());
        EXPECT_EQ(console.Me(), nullptr);
        EXPECT_THROW(console.CreateBattle(-1), Tools::ConsoleError);
        const Json created = console.CreateUser("Ann");
        ASSERT_TRUE(created["success"].get<bool>()) << created.dump();
        EXPECT_EQ(created["result"]["name"], "Ann");

        // The fixed seed keeps the fights the same from run to run; the checks below need at least
        // one win among the ten.
        BackendConsole::PlayOptions fights;
        fights.Seed = 7;
        fights.FightResources = ShippedRoot();
        const Json played = console.Play(10, fights);
        ASSERT_FALSE(played.contains("failed")) << played.dump();
        ASSERT_EQ(played["battles"].size(), 10u);
        int won = 0;
        for (const Json& battle : played["battles"]) {
            won += battle["won"].get<bool>() ? 1 : 0;
            // A lost battle's chest is the opponent's.
            EXPECT_TRUE(battle["won"].get<bool>() || battle["chest"].is_null()) << battle.dump();
        }
        EXPECT_EQ(console.RequirePlayer().BattleCount, 10);
        EXPECT_EQ(console.RequirePlayer().BattleWonCount, won);
        ASSERT_GT(won, 0);

        EXPECT_GT(OpenTheChestsWon(console), 0);
        const auto part = Upgradable(console.RequirePlayer());
        ASSERT_TRUE(part.has_value()) << Tools::ToJson(console.RequirePlayer()).dump();
        const Json upgraded = console.Upgrade(part->first, part->second);
        ASSERT_TRUE(upgraded["success"].get<bool>()) << upgraded.dump();

        // Copied after the upgrade and just before the purchase, so the differences below are the
        // price and the goods of the pack alone: 60 gems down, 1000 gold up.
        const std::int32_t gems = console.RequirePlayer().Gems;
        const std::int32_t gold = console.RequirePlayer().Gold;
        ASSERT_GE(gems, 60);
        const Json bought = console.BuyGold("Gold1000");
        ASSERT_TRUE(bought["success"].get<bool>()) << bought.dump();
        EXPECT_EQ(console.RequirePlayer().Gems, gems - 60);
        EXPECT_EQ(console.RequirePlayer().Gold, gold + 1000);
        before = Tools::ToJson(console.RequirePlayer());
    }
    BackendConsole restarted(Options());
    ASSERT_NE(restarted.Me(), nullptr);
    Json after = Tools::ToJson(restarted.RequirePlayer());
    for (const char* key : {"id", "name", "score", "gold", "gems", "battle_count", "mech", "equipped",
                            "parts", "slot_chests", "free_chest", "crown_chest", "shop_offers"}) {
        EXPECT_EQ(after[key], before[key]) << key;
    }

    // What analytics would have been told, in the data folder.
    std::map<std::string, int> events;
    int scoreChanges = 0;
    for (const Json& line : JsonLines(scratch / "Data" / "analytics.jsonl")) {
        ++events[line["event"].get<std::string>()];
        // The parameters are looked at only once the event is known to be post_score, since other
        // events need not have a score_type.
        scoreChanges += line["event"] == "post_score" && line["parameters"]["score_type"] == "Score" ? 1 : 0;
    }
    EXPECT_EQ(events["match_start"], 10);
    EXPECT_EQ(events["match_end"], 10);
    EXPECT_EQ(events["match_end_9"], 1);
    // Indexing the map adds a zero for a name not seen, so this holds only if no such event was
    // written.
    EXPECT_EQ(events["match_end_10"], 0);
    EXPECT_GT(scoreChanges, 0);
    // Every changed score went to the remote back end, signed.
    int scores = 0;
    for (const auto& request : remote.Requests()) {
        // The prefix is the form-encoded "user[score]=", which picks score updates out from other
        // requests to the same target.
        if (request.Target == "/users/me" && request.Body.starts_with("user%5Bscore%5D=")) {
            ++scores;
            EXPECT_TRUE(request.SignatureValid);
        }
    }
    EXPECT_EQ(scores, scoreChanges);
}

TEST(ConsoleTool, TellsANewUserWhatIsMissingOrWrong) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("velmor-console-tool-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string data = "--data " + folder.string() + " ";
    struct Case {
        std::string arguments;
        int exit;
        std::string says;
    };
    // The order matters, as the cases share one folder: "me" must fail before create-user Ann, and
    // Bob is refused because Ann exists by then. Wrong command lines exit with 105 or 106,
    // requests the console turns down with 1.
    const std::vector<Case> cases{
        {"", 106, "--data is required"},
        {"--data " + folder.string(), 106, "A subcommand is required"},
        {data + "me", 1, "there is no player in this data folder yet: run create-user first"},
        {data + "finish-battle 1 --winner nobody", 105, "--winner"},
        {data + "upgrade wing 3", 105, "kind"},
        {data + "play 0", 105, "count"},
        {data + "create-user Ann", 0, "\"name\": \"Ann\""},
        {data + "create-user Bob", 1, "this data folder already has a player"},
        {data + "open-chest 99", 1, "the player has no chest 99"},
        {data + "buy-gold Gold7", 1, "there is no gold pack Gold7"},
        {data + "finish-battle 42 --winner rival", 1, "there is no battle 42"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.arguments);
        const ToolRun run = RunTool(VELMOR_CONSOLE_TOOL, one.arguments);
        EXPECT_EQ(run.Exit, one.exit) << run.Output;
        EXPECT_NE(run.Output.find(one.says), std::string::npos) << run.Output;
    }
    // The reply alone on standard output is JSON for other programs.
    const ToolRun me = RunTool(VELMOR_CONSOLE_TOOL, data + "me", false);
    ASSERT_EQ(me.Exit, 0);
    EXPECT_EQ(Json::parse(me.Output)["name"], "Ann");

    // A database that is not one: the local back end starts again from the shipped one, which does
    // not know the saved player.
    for (const char* file : {"Stavrin19.db-wal", "Stavrin19.db-shm"}) {
        // SQLite keeps recent changes in these side files. They go first, so that no leftover log
        // is paired with the ruined database written next; removing one that does not exist is no
        // error.
        std::filesystem::remove(folder / file);
    }
    std::ofstream(folder / "Stavrin19.db", std::ios::trunc) << "not a database";
    const ToolRun broken = RunTool(VELMOR_CONSOLE_TOOL, data + "me");
    EXPECT_EQ(broken.Exit, 1) << broken.Output;
    EXPECT_NE(broken.Output.find("names a player the database Stavrin19.db beside it does not hold"),
              std::string::npos)
        << broken.Output;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Velmor::Testing
