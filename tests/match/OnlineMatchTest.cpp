#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/gameplay/Clock.h"
#include "simulation/fighter/Player.h"
#include "tests/match/ConnectionFixture.h"
#include "tests/match/DriverFixture.h"
#include "tests/support/LogRecorder.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

constexpr std::int32_t LocalId = 1;
// No battle of these tests lasts longer; a run that does has hung.
constexpr std::chrono::seconds RunBound{60};

// The server's side of the match driver's timing: the world starts at tick 0 as the driver's does,
// and the driver's first input takes effect at tick 4.
Server::Options DriverServer() {
    Server::Options options;
    options.FirstTick = 0;
    options.FirstInputTick = ClientGame::InputLag;
    options.Rival = Playing(Simulation::InputScript::Random(77));
    return options;
}

// A match driver against the loopback game server, driven as the battle's frame loop drives it:
// the main-thread queue drained every frame, the match stepped once it has started.
class OnlineMatch : public ::testing::Test {
protected:
    void StartServer(Server::Options options) {
        server = std::make_unique<Server>(*battle, std::move(options));
    }
    void Connect() {
        driver = std::make_unique<ClientGame>(
            EndPoint::From(server->Address()), LocalId, "player-session-1",
            [this](std::int32_t gameId) {
                connectedOnMain = std::this_thread::get_id() == mainThread;
                this->gameId = gameId;
            },
            [this](Player&, Player&) {
                readyOnMain = std::this_thread::get_id() == mainThread;
                ++ready;
            },
            queue);
        driver->OnConnectionLost = [this](const std::string& reason) {
            lostOnMain = std::this_thread::get_id() == mainThread;
            lost.push_back(reason);
        };
    }
    void Frame() {
        queue.Drain();
        if (driver->Started()) {
            driver->IInputManager = &input;
            driver->Next();
            const std::int32_t tick = driver->gameTime->CurrentTick;
            predicted[tick] = driver->game->State();
            // The rival's inputs the driver had for this tick came with the newest restored state.
            if (driver->NewestRestoredTick() >= 0 &&
                tick <= driver->NewestRestoredTick() + rivalInputsAhead) {
                informed[tick] = predicted[tick];
            }
        }
    }
    // Frames every 2 ms until `done` holds; whether it did within the bound.
    bool PlayUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = RunBound) {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    const std::thread::id mainThread = std::this_thread::get_id();
    std::shared_ptr<const BattleData> battle = ShippedBattle(5);
    Engine::MainThreadQueue queue;
    Simulation::InputScript script = Simulation::InputScript::Random(31);
    ScriptedInputManager input{[this](std::int32_t tick) { return script.Next(tick); }};
    std::int32_t rivalInputsAhead = Server::Options{}.RivalInputsAhead;
    std::unique_ptr<Server> server;
    std::unique_ptr<ClientGame> driver;
    std::atomic<bool> connectedOnMain{false};
    std::atomic<bool> readyOnMain{false};
    std::atomic<bool> lostOnMain{false};
    std::int32_t gameId = 0;
    int ready = 0;
    std::vector<std::string> lost;
    // The client's state at the end of each frame, by its tick, and those of them the client
    // predicted with every input of the tick in hand.
    std::map<std::int32_t, GameState> predicted;
    std::map<std::int32_t, GameState> informed;
};

struct LinkCase {
    const char* name;
    DatagramFaults faults;
};

class OnlineBattle : public OnlineMatch, public ::testing::WithParamInterface<LinkCase> {};

// A whole battle over loopback UDP: wherever the client had the rival's inputs of a tick, its
// prediction is exactly the server's state of it, and the battle ends on the server's end.
TEST_P(OnlineBattle, PredictsTheServersStatesAndEndsOnItsEnd) {
    Server::Options options = DriverServer();
    options.ToClient = GetParam().faults;
    options.FromClient = GetParam().faults;
    StartServer(options);
    Connect();
    driver->ShouldSaveReplay = true;
    driver->Setup(battle);
    driver->SetReady();
    ASSERT_TRUE(PlayUntil([&] { return driver->RecievedEndFromServer; })) << "the battle did not end";
    // Goodbye on every frame from the end on; the link may lose some.
    ASSERT_TRUE(PlayUntil([&] { return server->CurrentStats().Disconnects > 0; }, std::chrono::seconds(5)));

    EXPECT_TRUE(connectedOnMain);
    EXPECT_TRUE(readyOnMain);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(gameId, Server::Options{}.GameId);
    EXPECT_FALSE(driver->ConnectionFailed);
    EXPECT_TRUE(lost.empty());
    EXPECT_TRUE(driver->game->Ended());

    const Server::Record record = server->WorldRecord();
    const Server::Stats stats = server->CurrentStats();
    EXPECT_TRUE(stats.Ended);
    EXPECT_EQ(stats.MissedInputs, 0);

    std::size_t compared = 0;
    for (const auto& [tick, state] : informed) {
        if (record.States.contains(tick)) {
            // As the server sends it: a world restored from those bytes holds nothing more.
            ASSERT_EQ(state.AsSent(), record.States.at(tick).AsSent()) << "tick " << tick;
            ++compared;
        }
    }
    const auto last = record.States.rbegin();
    ASSERT_TRUE(last->second.Ended);
    EXPECT_GT(compared, record.States.size() / 2);
    // The client ran ahead of what it heard from the server, and made good its guesses.
    EXPECT_GT(driver->Counts.ResimulatedTicks, 0);

    // Every state that arrived is in the replay, its receipt time made relative to the start.
    std::size_t recorded = 0;
    for (const Gameplay::ReplaySnapshot& frame : driver->Replay.List) {
        for (const auto& received : frame.NetworkSnapshots) {
            EXPECT_LT(received.ReceviedTime, 60'000);
            EXPECT_TRUE(record.States.contains(received.Snapshot.Tick));
            ++recorded;
        }
    }
    EXPECT_GE(recorded, static_cast<std::size_t>(driver->Counts.Rollbacks));
}

INSTANTIATE_TEST_SUITE_P(
    Links, OnlineBattle,
    ::testing::Values(
        LinkCase{"NoLoss", {0.0, 0.0, 0.0, 0.0, std::chrono::milliseconds(0), std::chrono::milliseconds(30)}},
        LinkCase{"LossyReorderedLate",
                 {0.2, 0.0, 0.1, 0.0, std::chrono::milliseconds(0), std::chrono::milliseconds(80)}}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// The game start comes on the receive thread before the battle is set up: it waits in the
// main-thread queue, then for the world, and the match starts only once both have come.
TEST_F(OnlineMatch, AGameStartBeforeTheSetupWaitsForTheWorld) {
    Server::Options options = DriverServer();
    options.GameStartBeforeReady = true;
    options.StartLead = 2000;
    StartServer(options);
    Connect();
    // The connect acknowledgement and the game start, each posted by the receive thread.
    ASSERT_TRUE(Eventually([&] { return queue.Pending() == 2; }));
    EXPECT_FALSE(driver->AboutToStart());
    EXPECT_EQ(ready, 0);
    queue.Drain();
    EXPECT_TRUE(connectedOnMain);
    EXPECT_FALSE(driver->AboutToStart()) << "no world yet";
    EXPECT_EQ(ready, 0);

    driver->Setup(battle);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(readyOnMain);
    EXPECT_TRUE(driver->AboutToStart());
    driver->SetReady();
    EXPECT_TRUE(PlayUntil([&] { return driver->Started() && driver->gameTime->CurrentTick > 10; },
                          std::chrono::seconds(10)));
}

// The connection fails mid-match, or the server falls silent for 15 s: the battle hears of it
// once, on the main thread, and the world goes on being stepped without sending.
TEST_F(OnlineMatch, AConnectionLostMidMatchIsReported) {
    LogRecorder log;
    StartServer(DriverServer());
    Connect();
    driver->Setup(battle);
    driver->SetReady();
    ASSERT_TRUE(PlayUntil([&] { return driver->Started() && driver->gameTime->CurrentTick > 30; }));
    server.reset();
    ASSERT_TRUE(PlayUntil([&] { return !lost.empty(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(lostOnMain);
    EXPECT_TRUE(driver->ConnectionFailed);
    EXPECT_NE(lost[0].find("failed"), std::string::npos) << lost[0];
    const std::int32_t tick = driver->gameTime->CurrentTick;
    const std::int32_t unacked = driver->Connection->UnackedMessages();
    PlayUntil([&] { return driver->gameTime->CurrentTick > tick + 10; }, std::chrono::seconds(5));
    EXPECT_GT(driver->gameTime->CurrentTick, tick + 10);
    EXPECT_EQ(driver->Connection->UnackedMessages(), unacked) << "nothing more is sent";
    EXPECT_EQ(lost.size(), 1u);
    EXPECT_EQ(log.Containing("the match cannot go on with the server").size(), 1u);
}

TEST_F(OnlineMatch, AServerSilentForFifteenSecondsMidMatchIsReported) {
    SettableClock clock;
    ScopedClock installed(clock);
    Server::Options options = DriverServer();
    options.WaitForClientInputs = false;
    options.PingInterval = std::chrono::milliseconds(0);
    StartServer(options);
    Connect();
    driver->Setup(battle);
    driver->SetReady();
    const auto step = [&] {
        clock.Advance(17);
        return false;
    };
    ASSERT_TRUE(
        PlayUntil([&] { return (driver->Started() && driver->gameTime->CurrentTick > 20) || step(); }));
    server->SetSilent(true);
    // What the server sent before it fell silent arrives first.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Frame();
    clock.Advance(14'000);
    Frame();
    EXPECT_TRUE(lost.empty());
    clock.Advance(1'000);
    Frame();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(lostOnMain);
    EXPECT_NE(lost[0].find("15 s"), std::string::npos) << lost[0];
    EXPECT_FALSE(driver->ConnectionFailed) << "the connection itself still stands";
    clock.Advance(1'000);
    Frame();
    EXPECT_EQ(lost.size(), 1u);
}

}  // namespace
