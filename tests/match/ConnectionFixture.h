#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/gameplay/GameInput.h"
#include "match/connection/ClientConnection.h"
#include "records/BattleData.h"
#include "simulation/snapshots/GameState.h"
#include "simulation/synctest/InputScript.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SettableClock.h"
#include "tests/support/ShippedContent.h"

namespace Velmor::Testing {

using Connection = Networking::ClientConnection<GameInput, GameState>;
using Server = LoopbackGameServer;

// Waits until the condition holds, at most `bound`: the threads run in real time, so tests
// wait on what they expect rather than for a fixed time.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The rival the server plays: the script lives in the server's options, as long as the server.
inline Server::RivalInput Playing(Simulation::InputScript script) {
    return [script](const Game&, std::int32_t tick) mutable { return script.Next(tick); };
}

// What the connection's callbacks saw, readable from the test's thread.
struct ConnectionEvents {
    std::atomic<int> Connected{0};
    std::atomic<std::int32_t> ConnectedGameId{0};
    std::atomic<int> GameReady{0};
    std::atomic<std::int64_t> StartTime{0};
    std::atomic<int> Failed{0};
    std::atomic<bool> ReadyStateMatches{false};

    void Attach(Connection& connection, const GameState& initialState) {
        connection.OnServerConnected = [this](std::int32_t gameId) {
            ConnectedGameId = gameId;
            ++Connected;
        };
        connection.OnServerGameReady = [this, initialState](std::int64_t startTime, const GameState& state) {
            StartTime = startTime;
            ReadyStateMatches = state == initialState;
            ++GameReady;
        };
        connection.OnFailedConnection = [this] { ++Failed; };
    }
};

// A present input for `tick` that differs from tick to tick.
inline GameInput TickInput(std::int32_t tick) {
    GameInput input;
    input.Tick = tick;
    input.Present = true;
    input.Axis2D = {static_cast<float>(tick % 5) / 4.0f, 1.0f};
    input.AttackLeft = tick % 7 == 0;
    return input;
}

// A loopback server for the shipped battle and a client connection to it.
class ConnectionTest : public ::testing::Test {
protected:
    static constexpr std::int32_t PlayerId = 17;

    // The shared clock stays the test's until the connection and the server have stopped.
    void UseSettableClock() { installedClock.emplace(clock); }
    void StartServer(Server::Options options = {}) {
        server = std::make_unique<Server>(*battle, std::move(options));
        events.Attach(connection, server->InitialState());
    }
    void Connect(std::optional<std::string> session = "player-session-1") {
        connection.Setup(server->Address(), PlayerId, std::move(session));
    }
    // Connects, says ready and waits for the game start.
    void StartMatch() {
        Connect();
        connection.SetReady();
        ASSERT_TRUE(Eventually([&] { return events.GameReady.load() == 1 && Stats().GameStartAcks > 0; }));
    }
    Server::Stats Stats() const { return server->CurrentStats(); }

    struct MatchRun {
        // The input sent for each tick.
        std::map<std::int32_t, GameInput> Sent;
        std::vector<Connection::SnapshotWithInputs> Received;
        bool Ended = false;
    };
    // The client's side of a match at its simplest: connects, says ready, and from the game
    // start sends each tick's input from the script a few ticks ahead of the match clock and
    // takes every state the server sends, until a state says the battle ended or the match
    // clock passes `lastTick`.
    MatchRun Play(Simulation::InputScript script,
                  std::int32_t lastTick = std::numeric_limits<std::int32_t>::max());

    SettableClock clock;
    std::optional<ScopedClock> installedClock;
    std::unique_ptr<BattleData> battle = ShippedBattle(10);
    std::unique_ptr<Server> server;
    ConnectionEvents events;
    // Destroyed before the server: its threads end while the server still listens.
    Connection connection;
};

}  // namespace Velmor::Testing
