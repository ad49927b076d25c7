// Runs one battle headless between two fighters driven by seeded random or scripted inputs and
// prints the result; with --synctest it also checks that rollback reproduces the battle. With
// --local, --online or --server it plays the battle through the match driver as the app does;
// --replay plays a replay file back through it, and --learn cuts replay files into a bot profile.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bots/Bobot.h"
#include "match/replay/ReplayManager.h"
#include "records/BattleData.h"
#include "simulation/content/ContentValidator.h"
#include "simulation/contentfiles/ProfileWriter.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/synctest/SyncTest.h"
#include "tools/battle/BattleSetup.h"
#include "tools/battle/BotBattle.h"
#include "tools/battle/MatchRun.h"
#include "tools/battle/ReplayRun.h"

using namespace Velmor;
using Velmor::Simulation::HeadlessBattle;
using Velmor::Simulation::InputScript;
using Velmor::Tools::LoadBattle;

namespace {

// One line on a passed check; the first mismatch or failure on stderr otherwise.
bool ReportCheck(const Simulation::SyncTestReport& report, Simulation::RestorePath path,
                 const std::string& battle) {
    // The copy gives c_str() a terminated text for the %s below, and it lives until the end of the
    // function.
    const std::string how(Simulation::RestorePathName(path));
    if (!report.Passed) {
        std::fprintf(stderr, "Determinism check (%s) failed%s: %d of %d rollbacks differed\n%s", how.c_str(),
                     battle.c_str(), report.MismatchedRollbacks, report.Rollbacks, report.Failure.c_str());
    }
    // A passed check prints nothing here. The callers print the passed line themselves, and
    // RunBotBattles does so once, with the rollbacks of all its battles added up.
    return report.Passed;
}

// Winner is 0 for no winner and 1 for Player1; every other value prints as Player2. The hash is
// padded to 16 hex digits, so the output of two runs can be compared as plain text.
void PrintResult(const Simulation::BattleResult& result) {
    std::printf("Winner: %s\n", result.Winner == 0 ? "none" : result.Winner == 1 ? "Player1" : "Player2");
    std::printf("Ticks: %d\n", result.Ticks);
    std::printf("Health: %g / %g\n", static_cast<double>(result.Health1),
                static_cast<double>(result.Health2));
    std::printf("Hash: %016llx\n", static_cast<unsigned long long>(result.Hash));
}

// Player1 takes the second player record (its weapon), keeping the ids.
void SwapFighters(BattleData& battle) {
    // Both records must be present, since their ids are written through the pointers. The rest of
    // the battle, such as BotDifficulty, stays where it is. Code that reads UserData2 afterwards,
    // as main does for the default rival's bot name, sees the record that was first before.
    std::swap(battle.UserData1, battle.UserData2);
    battle.UserData1->Id = 1;
    battle.UserData2->Id = 2;
}

// Bots and dummies: one battle with a move log, or many seeded battles with the win counts.
int RunBotBattles(const std::string& resources, std::int32_t seconds, std::int32_t seed,
                  const Tools::FighterSpec& p1, const Tools::FighterSpec& p2, std::int32_t battles,
                  bool moveLog, bool swap, std::optional<Simulation::RestorePath> synctest) {
    // Indexed by BattleResult::Winner, so slot 0 counts the draws and the winner must stay within
    // 0 to 2.
    std::int32_t wins[3] = {0, 0, 0};
    std::int64_t rollbacks = 0;
    // The record is loaded once and reused for the whole series; between battles only its Seed
    // changes.
    const std::shared_ptr<BattleData> battle = LoadBattle(resources, seconds, seed);
    if (swap) {
        SwapFighters(*battle);
    }
    for (std::int32_t i = 0; i < battles; ++i) {
        // The options keep seed + battles - 1 within the battle record's seed.
        const std::int32_t battleSeed = seed + i;
        // The record and the BotBattle get the same number. With --seed 5 --battles 3 the battles
        // run on 5, 6 and 7.
        battle->Seed = battleSeed;
        Tools::BotBattle run(*battle, p1, p2, static_cast<std::uint64_t>(battleSeed));
        run.PrintMoveLog = moveLog;
        // Has to be set before Run, because CheckRollback is called on this same object once the
        // battle is over. Without --synctest nothing is recorded.
        run.RecordInputs = synctest.has_value();
        // 60 ticks for each second and one more for the time-out: 60 seconds give 3601 ticks. The
        // longest length the options take, 3600 seconds, gives 216001, which fits easily in 32
        // bits.
        const Simulation::BattleResult result = run.Run(seconds * 60 + 1);
        ++wins[result.Winner];
        if (synctest) {
            Simulation::SyncTestOptions options;
            options.MaxTicks = seconds * 60 + 1;
            options.Path = *synctest;
            const auto report = run.CheckRollback(*battle, options);
            if (!ReportCheck(report, *synctest, " in battle " + std::to_string(i + 1))) {
                // The first battle that fails its check ends the series: the later ones are not
                // played and the win counts are not printed.
                return 1;
            }
            // One report counts in an int, but up to 100000 reports are added here, so the sum is
            // kept in 64 bits.
            rollbacks += report.Rollbacks;
        }
        // A single battle gets its line in any case. In a series the lines come only with --log,
        // so that the totals are not buried under thousands of them.
        if (battles == 1 || moveLog) {
            std::printf("Battle %d: winner %s, ticks %d, health %g / %g\n", i + 1,
                        result.Winner == 0   ? "none"
                        : result.Winner == 1 ? "Player1"
                                             : "Player2",
                        result.Ticks, static_cast<double>(result.Health1),
                        static_cast<double>(result.Health2));
        }
    }
    std::printf("Battles: %d\nPlayer1 wins: %d\nPlayer2 wins: %d\nDraws: %d\n", battles, wins[1], wins[2],
                wins[0]);
    // Reached only when no battle failed, since a failed check has already returned from the loop.
    if (synctest) {
        std::printf("Determinism check (%s): passed, %lld rollbacks\n",
                    std::string(Simulation::RestorePathName(*synctest)).c_str(),
                    static_cast<long long>(rollbacks));
    }
    return 0;
}

// Player 1's play in every replay file of the folder, cut into a bot profile.
int LearnProfile(const std::string& resources, const std::string& folder, const std::string& profilePath) {
    const std::shared_ptr<const GameDataHolder> content = Tools::LoadContent(resources);
    // Filled in by LearnFromReplays. It lets the two failures below be told apart: a folder
    // without replay files, and replay files that yield no entries.
    std::size_t files = 0;
    const std::vector<Ai::StateAndAction> profile = Tools::LearnFromReplays(folder, content, files);
    if (files == 0) {
        std::fprintf(stderr, "velmor_battle: no replay file (*.proto) in %s\n", folder.c_str());
        return 1;
    }
    // Stops before the file is touched, so an existing profile is not replaced by an empty one.
    if (profile.empty()) {
        std::fprintf(stderr, "velmor_battle: the replays in %s teach nothing: no profile written\n",
                     folder.c_str());
        return 1;
    }
    // The text goes into a neighbouring file first and gets its real name only through the rename,
    // so an exception before that point leaves an existing profile as it was. Being in the same
    // folder, the two names are also on the same file system, which a plain rename generally
    // needs.
    const std::string temporary = profilePath + ".tmp";
    {
        // The enclosing block ends the stream's life, which flushes and closes the file before it
        // is renamed. Binary mode keeps line ends as the writer made them on every platform.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Ai::ProfileWriter::Write(profile);
        if (!out) {
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    if (std::rename(temporary.c_str(), profilePath.c_str()) != 0) {
        throw std::runtime_error("cannot replace " + profilePath);
    }
    std::printf("Profile: %zu entries from %zu replay files written to %s\n", profile.size(), files,
                profilePath.c_str());
    return 0;
}

// A replay file played back through the match driver; 0 when every frame ended as recorded.
int RunReplay(const std::string& resources, const std::string& file) {
    const std::shared_ptr<const GameDataHolder> content = Tools::LoadContent(resources);
    const Gameplay::Replay replay = Gameplay::ReplayManager::LoadReplay(file, content);
    // Must come before the validation and the printing below, which both dereference the battle
    // record.
    if (replay.BattleData == nullptr) {
        std::fprintf(stderr, "velmor_battle: %s holds no battle record\n", file.c_str());
        return 1;
    }
    // The record comes from a file, so it is checked against the loaded content before any frame
    // is played. No result is looked at here; an exception would end in main's handler with exit
    // code 1.
    ContentValidator::ValidateBattleReply(*content, *replay.BattleData, file);
    std::printf("Replay %s: %zu frames, local player %d, battle %d of %d s\n", file.c_str(),
                replay.List.size(), replay.MyId, replay.BattleData->Id, replay.BattleData->LengthInSeconds);
    const Tools::PlaybackReport report = Tools::PlayBack(replay);
    std::printf("Played back through the match driver: %lld frames\n", static_cast<long long>(report.Frames));
    std::printf(
        "Compared: the world at the end of each frame against the recording's state at that moment (the "
        "next frame's start), %lld frames; the last frame's end is not recorded\n",
        static_cast<long long>(report.Compared));
    PrintResult(report.Result);
    // The result above is printed whether or not the frames match; only the count of differing
    // frames decides the exit code. The first one is named with its tick, because later
    // differences may simply follow from it.
    if (report.Differing > 0) {
        std::printf("Frames unlike the recording: %lld, the first frame %lld (ending at tick %d): %s\n",
                    static_cast<long long>(report.Differing), static_cast<long long>(report.FirstDiffering),
                    report.FirstDifferingTick, report.Difference.c_str());
        return 1;
    }
    std::printf("Every frame ended as recorded\n");
    return 0;
}

void PrintFrames(const Tools::MatchReport& report) {
    std::printf("Frames: %lld, driver work per frame %.1f us on average, %.1f us at most\n",
                static_cast<long long>(report.Frames), report.MeanFrameMicros, report.MaxFrameMicros);
}

// Called for the online and server modes only. A local battle prints its frames without these
// counters.
void PrintRollbacks(const Tools::MatchReport& report) {
    const auto& counts = report.Counts;
    std::printf("Rollbacks: %lld\n", static_cast<long long>(counts.Rollbacks));
    std::printf("Re-simulated ticks: %lld\n", static_cast<long long>(counts.ResimulatedTicks));
    std::printf("Older states recorded, not restored: %lld\n", static_cast<long long>(counts.OlderStates));
    std::printf("States too far behind to simulate again: %lld\n",
                static_cast<long long>(counts.FarBehindStates));
    std::printf("States refused: %lld\n", static_cast<long long>(counts.RefusedStates));
    std::printf("Clock jumps: %lld\n", static_cast<long long>(counts.ClockJumps));
}

// The battle through the match driver; 0 when it ended as it should.
int RunMatch(const std::string& mode, const std::shared_ptr<const BattleData>& battle,
             const Tools::FighterSpec& p1, const Tools::FighterSpec& p2, std::int32_t seed,
             const Tools::MatchLink& link, const std::optional<Networking::IPEndPoint>& server,
             const std::string& session, const std::string& replayFolder) {
    const auto seed64 = static_cast<std::uint64_t>(seed);
    if (mode == "local") {
        // With --local the second fighter is either the dummy or a bot: the option callback
        // refuses the other kinds, and main fills in a bot when --p2 was not given.
        if (p2.Kind == Tools::FighterSpec::Kind::Dummy) {
            std::printf("Local battle against the training dummy, no game server\n");
        } else {
            std::printf("Local battle against the bot %s (difficulty %g), no game server\n",
                        p2.Profile.c_str(), static_cast<double>(p2.Difficulty));
        }
        const Tools::MatchReport report = Tools::PlayLocal(battle, p1, p2, seed64, replayFolder);
        PrintResult(report.Result);
        PrintFrames(report);
        // An empty folder means that no replay was asked for. When one was asked for but not
        // saved, the run fails even if the battle itself ended properly.
        if (!replayFolder.empty()) {
            if (report.SavedReplay.empty()) {
                std::fprintf(stderr, "velmor_battle: the replay was not saved in %s\n", replayFolder.c_str());
                return 1;
            }
            std::printf("Replay: %lld frames saved to %s\n", static_cast<long long>(report.ReplayFrames),
                        report.SavedReplay.c_str());
        }
        return report.Ended ? 0 : 1;
    }
    if (mode == "online") {
        std::printf("Online battle against the loopback game server over UDP\n");
        std::printf("Link each way: loss %g%%, reorder %g%%, latency %lld ms\n", link.Loss * 100.0,
                    link.Reorder * 100.0, static_cast<long long>(link.Latency.count()));
    } else {
        std::printf("Battle against the game server at %s\n", server->ToString().c_str());
    }
    // PlayAgainst takes no second fighter, so --p2 has no effect on a battle against a remote
    // server. Only the loopback server is given a rival to play.
    const Tools::MatchReport report = mode == "online"
                                          ? Tools::PlayOnline(battle, p1, p2, seed64, link)
                                          : Tools::PlayAgainst(battle, p1, *server, session, seed64);
    if (report.Ended) {
        std::printf("Ended by the server at tick %d\n", report.EndTick);
    } else {
        // The reason is added only when there is one, so that the line does not end in a lone
        // colon.
        std::printf("The server did not end the battle%s%s\n", report.Lost.empty() ? "" : ": ",
                    report.Lost.c_str());
    }
    PrintResult(report.Result);
    PrintRollbacks(report);
    PrintFrames(report);
    // The comparisons below belong to the loopback server, which runs in this same process.
    // Against a remote server the exit code depends only on whether the server ended the battle.
    if (mode != "online") {
        return report.Ended ? 0 : 1;
    }
    std::printf("Predicted with the rival's inputs in hand: %lld ticks, %lld of them unlike the server's\n",
                static_cast<long long>(report.Compared), static_cast<long long>(report.Differing));
    if (report.Differing > 0) {
        std::printf("First predicted tick unlike the server's: %d\n", report.FirstDiffering);
    }
    // A negative FinalTick means there is no final tick to name, and the line is left out.
    if (report.FinalTick >= 0) {
        std::printf("Final state (tick %d): %s the server's\n", report.FinalTick,
                    report.FinalEqual ? "equal to" : "unlike");
    }
    // An online run succeeds only if the server ended the battle, no compared tick differed and
    // the final states were equal.
    return report.Ended && report.Differing == 0 && report.FinalEqual ? 0 : 1;
}

// A scripted fighter uses only the phase and a random one only the seed. Any kind other than
// "script" becomes random, so main comes here only when neither fighter needs the bot driver.
InputScript MakeScript(const std::string& kind, std::uint64_t seed, std::int32_t phase) {
    return kind == "script" ? InputScript::Scripted(phase) : InputScript::Random(seed);
}

}  // namespace

// Declares the options, lets the callback check the combinations that depend on their values, then
// runs exactly one mode. The order is replay, learning, the match driver, bot battles and last the
// plain headless battle with its optional rollback check. The exit code is 0 on success and 1 on a
// failed run; the command line parser returns its own codes.
int main(int argc, char** argv) {
    CLI::App app{
        "Plays one battle headless and prints the winner, the ticks, both healths and a state hash."};
    std::string resources = "Assets/Multiplayer/Resources/";
    // Wider than the seed of a battle record, so that the sum seed + battles - 1 in the callback
    // cannot overflow before it is compared with the 32-bit limit.
    std::int64_t seedOption = 1;
    std::string p1 = "random";
    std::string p2 = "random";
    std::int32_t seconds = 60;
    bool synctest = false;
    app.add_option("--resources", resources, "The content folder (ends with /)")->capture_default_str();
    // A battle record holds its seed in 32 bits: a seed outside them is refused, never wrapped.
    app.add_option("--seed", seedOption, "Seed of the random inputs")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{std::numeric_limits<std::int32_t>::max()}))
        ->capture_default_str();
    // In CLI11 an empty string accepts the value and any other text is the error message. Because
    // both fighters pass through this check, and the default "random" is a valid kind too, the
    // code below dereferences the result of Parse without testing it again.
    const CLI::Validator fighter(
        [](std::string& text) {
            return Tools::FighterSpec::Parse(text) ? std::string()
                                                   : "not random, script, idle, dummy or bot:NAME:D";
        },
        "random|script|idle|dummy|bot:PROFILE:DIFFICULTY");
    app.add_option("--p1", p1, "Player 1's inputs")->check(fighter)->capture_default_str();
    // The option is kept so that its count can tell a typed --p2 from the default. A local battle
    // needs this, since "random" is no valid rival there.
    CLI::Option* p2Option =
        app.add_option("--p2", p2, "Player 2's inputs")->check(fighter)->capture_default_str();
    std::int32_t battles = 1;
    bool moveLog = false;
    bool swap = false;
    std::string profilePath;
    CLI::Option* battlesOption =
        app.add_option("--battles", battles,
                       "With bots or dummies: seeded battles to run (seed, seed + 1, ...)")
            ->check(CLI::Range(1, 100000))
            ->capture_default_str();
    CLI::Option* logFlag =
        app.add_flag("--log", moveLog, "With bots or dummies: print every state change and hit");
    CLI::Option* swapFlag =
        app.add_flag("--swap", swap, "Player 1 takes the battle's second player record (its weapon)");
    std::string learnFolder;
    CLI::Option* learnOption = app.add_option(
        "--learn", learnFolder, "Cut Player 1's play in every replay file of this folder into a bot profile");
    CLI::Option* profileOption =
        app.add_option("--record-profile", profilePath, "With --learn, the profile file to write");
    // Needed in both directions: learning has nowhere to write without the profile file, and the
    // profile file has no use without a folder to learn from.
    learnOption->needs(profileOption);
    profileOption->needs(learnOption);
    std::string replayFile;
    CLI::Option* replayOption = app.add_option(
        "--replay", replayFile,
        "Play this replay file back through the match driver and check that every frame ends as recorded");
    std::string saveReplay;
    app.add_option("--seconds", seconds, "Battle length")->check(CLI::Range(1, 3600))->capture_default_str();
    CLI::Option* synctestFlag = app.add_flag(
        "--synctest", synctest, "Also check that every rollback of 1 to 8 ticks re-simulates exactly");
    std::string restore = "memory";
    app.add_option("--restore", restore,
                   "With --synctest, how a rollback restores: memory (the world's own save), bytes (the "
                   "state's binary form, as from the game server) or fresh (those bytes into a new world)")
        ->check(CLI::IsMember({"memory", "bytes", "fresh"}))
        ->needs(synctestFlag)
        ->capture_default_str();
    // The battle through the match driver.
    bool local = false;
    bool online = false;
    std::string serverText;
    std::string session;
    Tools::MatchLink link;
    // Parsed as a plain number and turned into the link's milliseconds once parsing is done.
    std::int32_t latency = 0;
    CLI::Option* localFlag =
        app.add_flag("--local", local,
                     "Play through the match driver against a bot (--p2 bot:PROFILE:D, by "
                     "default the battle's own bot), with no game server");
    CLI::Option* onlineFlag = app.add_flag("--online", online,
                                           "Play through the match driver against a loopback game server in "
                                           "this process, over UDP in real time");
    CLI::Option* serverOption = app.add_option(
        "--server", serverText, "Play through the match driver against this game server (HOST:PORT)");
    CLI::Option* sessionOption = app.add_option("--session", session, "With --server, the player session id");
    // As with the learning options, neither of the two is accepted without the other.
    serverOption->needs(sessionOption);
    sessionOption->needs(serverOption);
    app.add_option("--loss", link.Loss, "With --online, the share of datagrams lost each way")
        ->check(CLI::Range(0.0, 1.0))
        ->needs(onlineFlag);
    app.add_option("--reorder", link.Reorder,
                   "With --online, the share of datagrams held back behind the next")
        ->check(CLI::Range(0.0, 1.0))
        ->needs(onlineFlag);
    app.add_option("--latency", latency, "With --online, milliseconds every datagram takes each way")
        ->check(CLI::Range(0, 5000))
        ->needs(onlineFlag);
    app.add_option("--save-replay", saveReplay, "With --local, record the battle and save it in this folder")
        ->needs(localFlag);
    // An exclusion in CLI11 holds both ways, so three statements cover all pairs of the three
    // match modes.
    localFlag->excludes(onlineFlag)->excludes(serverOption);
    onlineFlag->excludes(serverOption);
    // The rollback check, the series and the move log belong to the headless battles, so each of
    // these five modes refuses them. Only options that were typed count, so the default of one
    // battle does not clash with anything.
    for (CLI::Option* mode : {localFlag, onlineFlag, serverOption, replayOption, learnOption}) {
        for (CLI::Option* other : {synctestFlag, battlesOption, logFlag}) {
            mode->excludes(other);
        }
    }
    // The local mode is left out on purpose of this list: it is the one match driver mode that may
    // be combined with --swap.
    for (CLI::Option* mode : {onlineFlag, serverOption, replayOption, learnOption}) {
        mode->excludes(swapFlag);
    }
    for (CLI::Option* mode : {replayOption, learnOption}) {
        for (CLI::Option* other : {localFlag, onlineFlag, serverOption}) {
            mode->excludes(other);
        }
    }
    replayOption->excludes(learnOption);
    // Stays empty unless --server was given and its text could be parsed; the choice of mode below
    // relies on that.
    std::optional<Networking::IPEndPoint> server;
    // Runs after CLI11 has checked the single options and their needs and exclusions. A
    // ValidationError thrown in here is reported like any other parse error.
    app.callback([&] {
        const auto scripted = [](const std::string& text) {
            const auto kind = Tools::FighterSpec::Parse(text)->Kind;
            return kind == Tools::FighterSpec::Kind::Random || kind == Tools::FighterSpec::Kind::Script ||
                   kind == Tools::FighterSpec::Kind::Idle;
        };
        const auto kind = [](const std::string& text) { return Tools::FighterSpec::Parse(text)->Kind; };
        // A local player may be scripted or a bot, which leaves the dummy as the one kind refused.
        if (local && !scripted(p1) && kind(p1) != Tools::FighterSpec::Kind::Bot) {
            throw CLI::ValidationError("--p1",
                                       "a local battle's local player is random, script, idle or a bot");
        }
        if ((online || !serverText.empty()) && !scripted(p1)) {
            throw CLI::ValidationError("--p1",
                                       "through the match driver the local player is random, script or idle");
        }
        // Looks at --p2 only when it was typed. Otherwise its default would be refused here,
        // although main replaces it with the battle's own bot.
        if (local && p2Option->count() > 0 && kind(p2) != Tools::FighterSpec::Kind::Bot &&
            kind(p2) != Tools::FighterSpec::Kind::Dummy) {
            throw CLI::ValidationError(
                "--p2", "a local battle's rival is a bot (bot:PROFILE:DIFFICULTY) or the dummy");
        }
        // No count is needed here, because the default "random" is a valid rival for the loopback
        // server.
        if (online && !scripted(p2)) {
            throw CLI::ValidationError("--p2",
                                       "the loopback game server plays the rival random, script or idle");
        }
        if (!serverText.empty()) {
            server = Tools::ParseServer(serverText);
            if (!server) {
                throw CLI::ValidationError("--server", "not HOST:PORT with an IPv4 host: " + serverText);
            }
        }
        // With seed 2147483647 one battle is accepted, as the sum is that same number. Two battles
        // give 2147483648, which no longer fits the record, and are refused.
        if (seedOption + battles - 1 > std::numeric_limits<std::int32_t>::max()) {
            throw CLI::ValidationError("--seed",
                                       "the last battle's seed, seed + battles - 1, must stay below 2^31");
        }
    });
    // The macro returns from main by itself on an error and also after printing the help text.
    CLI11_PARSE(app, argc, argv);
    // Cannot lose anything, because the range check on --seed has already kept the value within 0
    // and the 32-bit maximum.
    const auto seed = static_cast<std::int32_t>(seedOption);
    // An empty value means no rollback check. The text has been limited to the three known names,
    // and it is looked at only together with --synctest.
    const std::optional<Simulation::RestorePath> check =
        synctest ? Simulation::ParseRestorePath(restore) : std::nullopt;
    // An empty path is left alone: back() must not be called on it, and a slash added to it would
    // name the root folder.
    if (!resources.empty() && resources.back() != '/') {
        resources += '/';
    }

    try {
        // These two modes come first because they use neither the fighters nor the seed; all they
        // share with the rest is the content folder.
        if (!replayFile.empty()) {
            return RunReplay(resources, replayFile);
        }
        if (!learnFolder.empty()) {
            return LearnProfile(resources, learnFolder, profilePath);
        }
        const Tools::FighterSpec spec1 = *Tools::FighterSpec::Parse(p1);
        Tools::FighterSpec spec2 = *Tools::FighterSpec::Parse(p2);
        // The optional server stands for its mode here, as the two flags do for theirs. The
        // exclusions let at most one of the three be set.
        if (local || online || server) {
            const std::shared_ptr<BattleData> loaded = LoadBattle(resources, seconds, seed);
            // Must happen before the default rival is built below, which then takes its bot name
            // from the record that --swap moved into second place.
            if (swap) {
                SwapFighters(*loaded);
            }
            std::shared_ptr<const BattleData> battle = loaded;
            // Without this the rival would stay at the default "random", which is not a bot. A
            // record with no bot name gives the profile name "none".
            if (local && p2Option->count() == 0) {
                // The battle's own bot, as the matchmaking gives it to a battle without a server.
                spec2 = {Tools::FighterSpec::Kind::Bot, battle->UserData2->BotName.value_or("none"),
                         battle->BotDifficulty};
            }
            link.Latency = std::chrono::milliseconds(latency);
            return RunMatch(local    ? "local"
                            : online ? "online"
                                     : "server",
                            battle, spec1, spec2, seed, link, server, session, saveReplay);
        }
        // A series goes this way even when both fighters are random or scripted, because only
        // RunBotBattles can play more than one battle.
        if (spec1.NeedsBotDriver() || spec2.NeedsBotDriver() || battles > 1) {
            return RunBotBattles(resources, seconds, seed, spec1, spec2, battles, moveLog, swap, check);
        }
        const auto battle = LoadBattle(resources, seconds, seed);
        // A full battle plus the time-out tick.
        const std::int32_t maxTicks = seconds * 60 + 1;
        // Each seed gives two neighbouring script seeds that no other seed uses: seed 5 gives 11
        // and 12, seed 6 gives 13 and 14. The different phases, 0 and 37, do the same for two
        // scripted fighters, which would otherwise be built from equal arguments.
        const auto scriptSeed = static_cast<std::uint64_t>(seed);
        HeadlessBattle run(*battle, MakeScript(p1, scriptSeed * 2 + 1, 0),
                           MakeScript(p2, scriptSeed * 2 + 2, 37));
        PrintResult(run.Run(maxTicks));
        if (check) {
            Simulation::SyncTestOptions options;
            options.MaxTicks = maxTicks;
            options.Path = *check;
            // The scripts are built anew, as the first pair was handed over to the battle above.
            // Their seeds and phases must stay equal to those, or the check would cover a
            // different battle from the one printed.
            const auto report = Simulation::SyncTest::Run(*battle, MakeScript(p1, scriptSeed * 2 + 1, 0),
                                                          MakeScript(p2, scriptSeed * 2 + 2, 37), options);
            if (!ReportCheck(report, *check, "")) {
                return 1;
            }
            std::printf("Determinism check (%s): passed, %d rollbacks\n", restore.c_str(), report.Rollbacks);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmor_battle: %s\n", error.what());
        return 1;
    }
    return 0;
}
