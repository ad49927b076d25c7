/*
 * Plays one battle through the match driver in one of three settings: locally on a simulated clock
 * with a bot as rival, against a loopback server run in this process, or against a server
 * elsewhere. Each entry point builds a Session, sets up its driver, runs frames and returns the
 * report that Finish completes. Input flows from the driver's request through the session's input
 * source to a bot or a script. In the loopback setting, Session also keeps the client's states by
 * tick, and Finish holds them against the server's record. Ended and EndTick must be filled in
 * before Finish, which reads EndTick to choose the final compared tick.
 */
#include "tools/battle/MatchRun.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

#include "bots/Bobot.h"
#include "core/RandomGenerator.h"
#include "core/gameplay/Clock.h"
#include "engine/MainThreadQueue.h"
#include "match/connection/EndPoint.h"
#include "records/BattleData.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/Player.h"
#include "simulation/world/Game.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/ScriptedInputManager.h"

namespace Velmor::Tools {

using Gameplay::ClientGame;

namespace {

constexpr std::int32_t LocalPlayerId = 1;
// What the matchmaking hands a battle that has no server of its own.
constexpr const char* DefaultSession = "player-session-id";
constexpr std::chrono::microseconds FrameInterval{16667};
// Frames still run after the end, so the server hears the goodbye.
constexpr int FramesAfterEnd = 3;

// Counts only the CPU time of the calling thread, so sleeping and the work of other threads stay
// out of the frame figures. For example, 2 s and 500000 ns give 2000500.
double ThreadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The fighter's inputs as a script plays them: random, scripted or idle (never present).
std::optional<Simulation::InputScript> ScriptFor(const FighterSpec& spec, std::uint64_t seed,
                                                 std::int32_t phase) {
    // An empty result means idle, not failure: callers then hand out a default GameInput. Dummy
    // and bot specs throw, because no script can play them.
    switch (spec.Kind) {
        case FighterSpec::Kind::Random:
            return Simulation::InputScript::Random(seed);
        case FighterSpec::Kind::Script:
            return Simulation::InputScript::Scripted(phase);
        case FighterSpec::Kind::Idle:
            return std::nullopt;
        default:
            throw std::invalid_argument("a scripted fighter is random, script or idle");
    }
}

// One match driver and what stands around it in the app: the main-thread queue the engine
// drains every frame and the local player's input.
class Session {
public:
    // The seeds are spread so the two sides never share a random stream: with seed 5 the local
    // script gets 11 and the online rival 12. The input callback captures this and names the
    // driver, which is constructed after it; that works because the callback body reads the driver
    // only when it is called.
    Session(const EndPoint& server, const FighterSpec& local, std::uint64_t seed,
            std::optional<std::string> sessionId = DefaultSession)
        : script(local.Kind == FighterSpec::Kind::Bot ? std::nullopt : ScriptFor(local, seed * 2 + 1, 0)),
          input([this](std::int32_t tick) {
              // A bot takes precedence over a script and decides from the driver's current world
              // and time rather than from the tick asked for.
              if (localBot) {
                  return localBot->Tick(*driver.game, *driver.gameTime);
              }
              return script ? script->Next(tick) : GameInput{};
          }),
          driver(server, LocalPlayerId, std::move(sessionId), nullptr, nullptr, queue) {
        driver.OnConnectionLost = [this](const std::string& reason) { report.Lost = reason; };
    }

    // The frame loop's share of one engine frame.
    void Frame() {
        // Queued main-thread work runs before the check, so a start delivered through the queue
        // counts in this same frame. Frames before the start are neither counted nor timed.
        queue.Drain();
        if (!driver.Started()) {
            return;
        }
        driver.IInputManager = &input;
        const double before = ThreadCpuMicros();
        driver.Next();
        const double spent = ThreadCpuMicros() - before;
        ++report.Frames;
        totalMicros += spent;
        report.MaxFrameMicros = std::max(report.MaxFrameMicros, spent);
        const std::int32_t newest = driver.NewestRestoredTick();
        const std::int32_t tick = driver.gameTime->CurrentTick;
        // Keeps a state only where the rival's inputs were known and not predicted: with the
        // newest restored tick at 100 and inputs 4 ahead, ticks up to 104 qualify. A later frame
        // ending at the same tick replaces the earlier state.
        if (compare && newest >= 0 && tick <= newest + rivalInputsAhead) {
            informed[tick] = driver.game->State();
        }
    }

    // Frames at 60 a second of real time until the server has ended the battle, the connection
    // is lost or `bound` has passed.
    void PlayInRealTime(std::chrono::seconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        auto next = std::chrono::steady_clock::now();
        int afterEnd = 0;
        while (afterEnd < FramesAfterEnd && report.Lost.empty() &&
               std::chrono::steady_clock::now() < deadline) {
            Frame();
            // The frame that first sees the end already counts as one, so two more follow it.
            afterEnd += driver.RecievedEndFromServer ? 1 : 0;
            // What the battle scene takes for a connection error before the start.
            if (driver.ConnectionFailed && report.Lost.empty()) {
                report.Lost = "the connection to the game server failed";
            } else if (!driver.serverGameReady && !driver.Active()) {
                report.Lost = "no word from the game server for 15 s";
            }
            // The schedule advances by a fixed step from the previous due time, not from now.
            // After a slow frame the sleep returns at once until the loop has caught up, so delays
            // do not add up.
            next += FrameInterval;
            std::this_thread::sleep_until(next);
        }
        // Running out of time counts as a loss only if the end was never seen; a deadline that
        // falls during the closing frames does not.
        if (report.Lost.empty() && afterEnd == 0) {
            report.Lost = "no end within " + std::to_string(bound.count()) + " s";
        }
    }

    // The report of the run; against the server's own states when there are some.
    MatchReport Finish(const std::map<std::int32_t, GameState>* serverStates) {
        report.Counts = driver.Counts;
        report.MeanFrameMicros = report.Frames > 0 ? totalMicros / static_cast<double>(report.Frames) : 0.0;
        report.Result = Simulation::HeadlessBattle::Result(*driver.game);
        if (serverStates == nullptr) {
            return report;
        }
        // The map runs in ascending tick order, so the first mismatch is the lowest differing
        // tick, and FinalTick ends as the highest compared tick not beyond EndTick. Ticks the
        // server has no state for are skipped and not counted.
        for (const auto& [tick, state] : informed) {
            const auto server = serverStates->find(tick);
            if (server == serverStates->end()) {
                continue;
            }
            ++report.Compared;
            // As the server sends it: a world restored from those bytes holds nothing more.
            const bool equal = server->second.AsSent() == state.AsSent();
            if (!equal) {
                ++report.Differing;
                report.FirstDiffering = report.FirstDiffering < 0 ? tick : report.FirstDiffering;
            }
            if (tick <= report.EndTick) {
                report.FinalTick = tick;
                report.FinalEqual = equal;
            }
        }
        return report;
    }

    // Members are constructed in this order and destroyed in reverse. The driver is given the
    // queue by its constructor, so the queue has to stay declared above it.
    Engine::MainThreadQueue queue;
    std::optional<Simulation::InputScript> script;
    // A bot in the player's place, as the developer harness plays both sides.
    std::unique_ptr<Ai::Bobot> localBot;
    Testing::ScriptedInputManager input;
    ClientGame driver;
    MatchReport report;
    bool compare = false;
    std::int32_t rivalInputsAhead = 0;
    std::map<std::int32_t, GameState> informed;

private:
    double totalMicros = 0.0;
};

// The profile "none" skips the lookup in the battle's content, leaving the bot without a set of
// possible actions.
std::unique_ptr<Ai::Bobot> MakeBot(const Player& player, const FighterSpec& spec, const BattleData& battle,
                                   RandomGenerator& random) {
    auto bot = std::make_unique<Ai::Bobot>(player, random);
    if (spec.Profile != "none") {
        bot->SetPossibleActions(battle.GameDataHolder->GetBobot(spec.Profile));
    }
    bot->Difficulty = spec.Difficulty;
    return bot;
}

// Fills the endpoint the driver's constructor asks for when a battle has no server; port 0 is not
// a port a peer can be reached at.
EndPoint NoServer() {
    EndPoint none;
    none.IPAddress = EndPoint::LoopbackAddress;
    none.Port = 0;
    return none;
}

}  // namespace

MatchReport PlayLocal(const std::shared_ptr<const BattleData>& battle, const FighterSpec& local,
                      const FighterSpec& rival, std::uint64_t seed) {
    if (rival.Kind != FighterSpec::Kind::Bot) {
        throw std::invalid_argument("a local battle's rival is a bot");
    }
    // The process-wide clock is swapped for one this function moves by hand, starting at the
    // current time. The guard puts the default back on every way out, exceptions included, and
    // since the session is declared after it, the session is destroyed while this clock is still
    // installed.
    Networking::ReplayClock clock;
    clock._time = Networking::Clock::Instance().time();
    Networking::Clock::SetInstance(&clock);
    struct Restore {
        ~Restore() { Networking::Clock::SetInstance(nullptr); }
    } restore;

    Session session(NoServer(), local, seed);
    ClientGame& driver = session.driver;
    driver.Setup(battle);
    // As the battle scene does when there is no server: it starts the match itself.
    const std::int64_t start = clock._time;
    driver.ServerGameReady(start, Game(*battle).State());
    RandomGenerator botRandom(seed);
    driver.bobot = MakeBot(driver.RemotePlayer(), rival, *battle, botRandom);
    // The local bot has a generator of its own, so its draws do not shift the sequence the rival
    // bot sees.
    RandomGenerator localRandom(seed * 2 + 1);
    if (local.Kind == FighterSpec::Kind::Bot) {
        session.localBot = MakeBot(driver.LocalPlayer(), local, *battle, localRandom);
    }

    // A bound for a world that never ends: its total ticks plus 120 frames, two seconds at 60 a
    // second. If it is reached, Ended stays false.
    const std::int64_t frames = static_cast<std::int64_t>(driver.game->TotalTicks()) + 120;
    for (std::int64_t frame = 1; frame <= frames && !driver.game->Ended(); ++frame) {
        // Rounds the frame's time up to whole milliseconds, computed from the start so no rounding
        // error builds up: frames 1, 2 and 3 fall at 17, 34 and 50 ms, and frame 60 at exactly
        // 1000.
        clock._time = start + (frame * 1000 + 59) / 60;
        session.Frame();
    }
    session.report.Ended = driver.game->Ended();
    session.report.EndTick = driver.gameTime->CurrentTick;
    return session.Finish(nullptr);
}

MatchReport PlayOnline(const std::shared_ptr<const BattleData>& battle, const FighterSpec& local,
                       const FighterSpec& rival, std::uint64_t seed, const MatchLink& link) {
    Testing::LoopbackGameServer::Options options;
    // The driver's timing: its world's first tick is 0 and its first input takes effect at 4.
    options.FirstTick = 0;
    options.FirstInputTick = ClientGame::InputLag;
    options.Seed = seed;
    // Held through a shared pointer so that copies of the callback advance one and the same script
    // instead of each replaying it from its own position.
    auto rivalScript =
        std::make_shared<std::optional<Simulation::InputScript>>(ScriptFor(rival, seed * 2 + 2, 37));
    options.Rival = [rivalScript](const Game&, std::int32_t tick) {
        return *rivalScript ? (*rivalScript)->Next(tick) : GameInput{};
    };
    for (Testing::DatagramFaults* faults : {&options.ToClient, &options.FromClient}) {
        faults->Drop = link.Loss;
        faults->Reorder = link.Reorder;
        faults->Latency = link.Latency;
    }
    Testing::LoopbackGameServer server(*battle, options);

    Session session(EndPoint::From(server.Address()), local, seed);
    session.compare = true;
    session.rivalInputsAhead = options.RivalInputsAhead;
    session.driver.Setup(battle);
    session.driver.SetReady();
    // Thirty seconds of slack on top of the battle's length cover connecting and the closing
    // exchange: a 60 s battle may take 90 s.
    session.PlayInRealTime(std::chrono::seconds(battle->LengthInSeconds + 30));

    const Testing::LoopbackGameServer::Record record = server.WorldRecord();
    const Testing::LoopbackGameServer::Stats stats = server.CurrentStats();
    // Both sides must agree that the battle is over. The end tick comes from the server alone and
    // is -1 if its world has not ended, in which case no tick from 0 up can become the final one.
    session.report.Ended = session.driver.RecievedEndFromServer && stats.Ended;
    session.report.EndTick = stats.Ended ? stats.WorldTick : -1;
    return session.Finish(&record.States);
}

MatchReport PlayAgainst(const std::shared_ptr<const BattleData>& battle, const FighterSpec& local,
                        const Networking::IPEndPoint& server, const std::string& session,
                        std::uint64_t seed) {
    Session run(EndPoint::From(server), local, seed, session);
    run.driver.Setup(battle);
    run.driver.SetReady();
    run.PlayInRealTime(std::chrono::seconds(battle->LengthInSeconds + 30));
    run.report.Ended = run.driver.RecievedEndFromServer;
    // With no server record to consult, the newest state restored from the server stands for the
    // end tick, and Finish gets no states, so the comparison counts stay at zero.
    run.report.EndTick = run.report.Ended ? run.driver.NewestRestoredTick() : -1;
    return run.Finish(nullptr);
}

std::optional<Networking::IPEndPoint> ParseServer(const std::string& text) {
    // Splits at the last colon and needs text on both sides: "arena:7000" gives host "arena" and
    // port 7000, while "arena:" and ":7000" give nothing.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        return std::nullopt;
    }
    const std::string host = text.substr(0, colon);
    const std::string portText = text.substr(colon + 1);
    char* end = nullptr;
    const long port = std::strtol(portText.c_str(), &end, 10);
    // The number must reach the end of the text, so "70x" fails. A value too large for long is
    // clamped by strtol and then fails the range test.
    if (end == nullptr || *end != '\0' || port < 1 || port > 65535) {
        return std::nullopt;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The address is stored in network byte order, so copying its bytes as they lie keeps the
    // octets in written order. Only the first result is used, and the list is freed after the
    // copy.
    const auto* octets = reinterpret_cast<const std::uint8_t*>(&address->sin_addr.s_addr);
    Networking::IPEndPoint endPoint;
    std::copy(octets, octets + 4, endPoint.Address.begin());
    endPoint.Port = static_cast<std::uint16_t>(port);
    freeaddrinfo(found);
    return endPoint;
}

}  // namespace Velmor::Tools
