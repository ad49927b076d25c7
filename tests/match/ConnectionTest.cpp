#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <list>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "match/connection/EndPoint.h"
#include "match/connection/SocketError.h"
#include "simulation/synctest/InputScript.h"
#include "tests/match/ConnectionFixture.h"
#include "tests/support/LogRecorder.h"

using namespace Velmor;
using namespace Velmor::Testing;
using Networking::ClientPacketHeader;
using Networking::ClientPacketType;
using Networking::ConnectionState;

namespace {

std::vector<ClientPacketHeader> HeadersOf(const Server::Stats& stats, ClientPacketType type) {
    std::vector<ClientPacketHeader> found;
    std::copy_if(stats.Headers.begin(), stats.Headers.end(), std::back_inserter(found),
                 [type](const ClientPacketHeader& header) { return header.Type == type; });
    return found;
}

TEST(EndPoint, GivesTheSocketAddressOfItsFields) {
    EndPoint loopback;
    loopback.IPAddress = EndPoint::LoopbackAddress;
    loopback.Port = 7777;
    EXPECT_EQ(loopback.ToIPEndPoint().ToString(), "127.0.0.1:7777");
    EndPoint server;
    server.IPAddress = 0x0A01A8C0;  // 192.168.1.10, first octet lowest
    server.Port = 65535;
    EXPECT_EQ(server.ToIPEndPoint().ToString(), "192.168.1.10:65535");
    const EndPoint back = EndPoint::From(server.ToIPEndPoint());
    EXPECT_EQ(back.IPAddress, server.IPAddress);
    EXPECT_EQ(back.Port, server.Port);

    for (auto [address, port] :
         {std::pair<std::int64_t, std::int32_t>{-1, 80}, {0x1'0000'0000, 80}, {1, -1}, {1, 65536}}) {
        EndPoint bad;
        bad.IPAddress = address;
        bad.Port = port;
        EXPECT_THROW(bad.ToIPEndPoint(), std::invalid_argument) << address << ":" << port;
    }
}

// Connect until acknowledged, Ready until acknowledged; three copies of the game start raise
// the game-ready once and are each acknowledged; a late connect acknowledgement only changes
// the game id the packets carry.
TEST_F(ConnectionTest, HandshakeRaisesEachEventOnce) {
    Server::Options options;
    options.GameStartCopies = 3;
    StartServer(options);
    EXPECT_EQ(connection.State(), ConnectionState::Idle);
    Connect();
    EXPECT_NE(connection.State(), ConnectionState::Idle);
    ASSERT_TRUE(Eventually([&] { return connection.State() == ConnectionState::Connected; }));
    EXPECT_EQ(events.Connected, 1);
    EXPECT_EQ(events.ConnectedGameId, 4242);
    EXPECT_EQ(connection.GameId(), 4242);

    connection.SetReady();
    ASSERT_TRUE(server->WaitFor(
        [](const Server::Stats& s) { return s.GameStartsSent == 3 && s.GameStartAcks == 3; }));
    ASSERT_TRUE(Eventually([&] { return events.GameReady == 1; }));
    EXPECT_TRUE(events.ReadyStateMatches);
    EXPECT_GT(events.StartTime, 0);

    server->SendConnectAck(99);
    ASSERT_TRUE(Eventually([&] { return connection.GameId() == 99; }));
    connection.Send(TickInput(1));
    ASSERT_TRUE(server->WaitFor([](const Server::Stats& s) { return s.MessagePackets > 0; }));
    EXPECT_EQ(events.Connected, 1);
    EXPECT_EQ(events.GameReady, 1);

    const Server::Stats stats = Stats();
    ASSERT_FALSE(stats.SessionIds.empty());
    EXPECT_EQ(stats.SessionIds.front(), "player-session-1");
    for (const ClientPacketHeader& header : stats.Headers) {
        EXPECT_EQ(header.PlayerId, PlayerId) << header.ToString();
        if (header.Type == ClientPacketType::Connect) {
            EXPECT_EQ(header.GameId, -1) << header.ToString();
        } else {
            EXPECT_TRUE(header.GameId == 4242 || header.GameId == 99) << header.ToString();
        }
    }
    EXPECT_EQ(HeadersOf(stats, ClientPacketType::Message).back().GameId, 99);
    EXPECT_EQ(HeadersOf(stats, ClientPacketType::GameStartAck).size(), 3u);
}

// Ready said before any Connect got through: Connect keeps going out beside Ready, or the
// server would never learn who is ready.
TEST_F(ConnectionTest, ConnectsWhenEveryConnectBeforeReadyWasLost) {
    Server::Options options;
    options.DropFirstConnects = 5;
    StartServer(options);
    connection.SetReady();
    Connect();
    ASSERT_TRUE(Eventually([&] { return events.GameReady == 1; }));
    const Server::Stats stats = Stats();
    EXPECT_GE(stats.Connects, 6);
    const auto readies = HeadersOf(stats, ClientPacketType::Ready);
    ASSERT_FALSE(readies.empty());
    // Sent before the connect acknowledgement, so with no game id yet.
    EXPECT_EQ(readies.front().GameId, 0);
    EXPECT_EQ(events.Connected, 1);
}

// A game start that comes before the client said ready still starts the match once, and the
// inputs flow after it.
TEST_F(ConnectionTest, AnEarlyGameStartIsTakenAndAcknowledged) {
    Server::Options options;
    options.GameStartBeforeReady = true;
    StartServer(options);
    Connect();
    ASSERT_TRUE(Eventually([&] { return events.GameReady == 1; }));
    ASSERT_TRUE(server->WaitFor([](const Server::Stats& s) { return s.GameStartAcks > 0; }));
    EXPECT_EQ(Stats().Readies, 0);
    connection.SetReady();
    for (std::int32_t tick = 1; tick <= 30; ++tick) {
        connection.Send(TickInput(tick));
    }
    EXPECT_TRUE(server->WaitFor([](const Server::Stats& s) { return s.UniqueMessages == 30; }));
    EXPECT_TRUE(Eventually([&] { return connection.UnackedMessages() == 0; }));
    EXPECT_EQ(events.GameReady, 1);
}

// Inputs queued before the server acknowledged Ready wait; the first pass then carries the 50
// oldest of them, and the rest follow as the oldest are acknowledged.
TEST_F(ConnectionTest, SeventyQueuedInputsGoOutOldestFiftyFirst) {
    StartServer();
    for (std::int32_t tick = 1; tick <= 70; ++tick) {
        connection.Send(TickInput(tick));
    }
    EXPECT_EQ(connection.UnackedMessages(), 70);
    connection.SetReady();
    Connect();
    ASSERT_TRUE(server->WaitFor([](const Server::Stats& s) { return s.UniqueMessages == 70; }));
    const Server::Stats stats = Stats();
    ASSERT_FALSE(stats.PacketMessages.empty());
    std::vector<std::int32_t> oldest(50);
    for (std::int32_t i = 0; i < 50; ++i) {
        oldest[static_cast<std::size_t>(i)] = i;
    }
    EXPECT_EQ(stats.PacketMessages.front(), oldest);
    // The 50 went out together, so one acknowledged packet acknowledged them all: from the first
    // packet that carries a newer message on, none of them is sent again.
    const auto newer = std::find_if(stats.PacketMessages.begin(), stats.PacketMessages.end(),
                                    [](const auto& numbers) { return numbers.back() >= 50; });
    ASSERT_NE(newer, stats.PacketMessages.end());
    for (auto packet = newer; packet != stats.PacketMessages.end(); ++packet) {
        EXPECT_GE(packet->front(), 50);
    }
    EXPECT_TRUE(Eventually([&] { return connection.UnackedMessages() == 0; }));
    ASSERT_TRUE(server->WaitFor([](const Server::Stats& s) { return s.WorldTick >= 70; }));
    const auto record = server->WorldRecord();
    for (std::int32_t tick = 1; tick <= 70; ++tick) {
        ASSERT_TRUE(record.ClientInputs.contains(tick)) << tick;
        EXPECT_EQ(record.ClientInputs.at(tick), TickInput(tick)) << tick;
    }
}

// The server's states reach the main thread in order of arrival, stamped with the shared clock
// at receipt; one that acknowledges nothing (no input packet seen yet) is queued all the same.
TEST_F(ConnectionTest, StatesAreQueuedWithTheirReceiptTimeAndRivalInputs) {
    UseSettableClock();
    Server::Options options;
    options.WaitForClientInputs = false;
    options.PingInterval = std::chrono::milliseconds(0);
    options.Rival = Playing(Simulation::InputScript::Scripted());
    StartServer(options);
    StartMatch();
    EXPECT_FALSE(connection.HasSnapshot());
    EXPECT_THROW(connection.GetSnapshot(), std::logic_error);

    // The match clock moves only when the test moves it: two ticks, one state each.
    for (std::int32_t tick = 1; tick <= 2; ++tick) {
        clock.Set(events.StartTime + 17 * tick);
        ASSERT_TRUE(Eventually([&] { return connection.HasSnapshot(); }));
        const Connection::SnapshotWithInputs received = connection.GetSnapshot();
        EXPECT_EQ(received.ReceviedTime, events.StartTime + 17 * tick);
        EXPECT_EQ(received.Snapshot.Tick, tick);
        EXPECT_EQ(received.Snapshot, server->WorldRecord().States.at(tick));
        ASSERT_EQ(received.Inputs.size(), 8u);
        for (std::size_t i = 0; i < received.Inputs.size(); ++i) {
            EXPECT_EQ(received.Inputs[i].Tick, tick + 1 + static_cast<std::int32_t>(i));
        }
        EXPECT_FALSE(connection.HasSnapshot());
    }
    EXPECT_EQ(Stats().MessagePackets, 0);
}

TEST_F(ConnectionTest, TimesOutFifteenSecondsAfterTheLastDatagram) {
    UseSettableClock();
    Server::Options options;
    options.Answer = false;
    StartServer(options);
    EXPECT_TRUE(connection.HasTimedOut()) << "before Setup";

    const std::int64_t setup = clock.time();
    Connect();
    struct Case {
        std::int64_t after;
        bool timedOut;
    };
    const Case cases[] = {{0, false}, {14999, false}, {15000, true}, {60000, true}};
    for (const Case& c : cases) {
        clock.Set(setup + c.after);
        EXPECT_EQ(connection.HasTimedOut(), c.timedOut) << c.after << " ms after Setup";
    }

    // Any datagram counts; the ping's answer carries its id and the clock of the answer.
    const std::int64_t pinged = setup + 20000;
    clock.Set(pinged);
    // The server learns where the client is from its first Connect.
    ASSERT_TRUE(server->WaitFor([](const Server::Stats& s) { return s.Connects > 0; }));
    server->SendPing();
    ASSERT_TRUE(server->WaitFor([](const Server::Stats& s) { return !s.Echoes.empty(); }));
    const auto echo = Stats().Echoes.front();
    EXPECT_EQ(echo.Id, 1);
    EXPECT_EQ(echo.Time, pinged);
    for (const Case& c : cases) {
        clock.Set(pinged + c.after);
        EXPECT_EQ(connection.HasTimedOut(), c.timedOut) << c.after << " ms after the ping";
    }
}

// The server falls silent mid-match: the connection keeps its threads and its queue, and
// HasTimedOut turns true 15 s after the last state.
TEST_F(ConnectionTest, AServerThatFallsSilentMidMatchTimesOut) {
    UseSettableClock();
    Server::Options options;
    options.WaitForClientInputs = false;
    options.PingInterval = std::chrono::milliseconds(0);
    StartServer(options);
    StartMatch();
    const std::int64_t lastState = events.StartTime + 17;
    clock.Set(lastState);
    ASSERT_TRUE(Eventually([&] { return connection.HasSnapshot(); }));
    connection.GetSnapshot();

    server->SetSilent(true);
    // A second of the match passes without a word from the server.
    clock.Set(lastState + 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(connection.HasSnapshot());
    EXPECT_EQ(Stats().WorldTick, 1);
    clock.Set(lastState + 14999);
    EXPECT_FALSE(connection.HasTimedOut());
    clock.Set(lastState + 15000);
    EXPECT_TRUE(connection.HasTimedOut());
    EXPECT_EQ(events.Failed, 0);
    EXPECT_EQ(connection.State(), ConnectionState::Connected);
}

TEST_F(ConnectionTest, DestroyEndsABlockedReceiveWithoutAWord) {
    Server::Options options;
    options.Answer = false;
    StartServer(options);
    Connect();
    ASSERT_TRUE(server->WaitFor([](const Server::Stats& s) { return s.Connects > 2; }));
    LogRecorder log;
    connection.Destroy();
    EXPECT_TRUE(connection.Aborted);
    EXPECT_EQ(events.Failed, 0);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().Text;
    const int connects = Stats().Connects;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(Stats().Connects, connects) << "sent after Destroy";
    connection.Destroy();
}

// Destroy at any moment of the handshake: no callback may run once it has returned.
TEST_F(ConnectionTest, NoCallbackRunsAfterDestroyReturns) {
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        StartServer();
        std::atomic<bool> destroyed{false};
        std::atomic<int> late{0};
        Connection client;
        client.OnServerConnected = [&](std::int32_t) { late += destroyed ? 1 : 0; };
        client.OnServerGameReady = [&](std::int64_t, const GameState&) { late += destroyed ? 1 : 0; };
        client.OnFailedConnection = [&] { late += destroyed ? 1 : 0; };
        client.SetReady();
        client.Setup(server->Address(), PlayerId, "session");
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
        client.Destroy();
        destroyed = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(late, 0);
    }
}

TEST_F(ConnectionTest, PausedNeitherSendsNorReceives) {
    StartServer();
    StartMatch();
    connection.Paused = true;
    // Let both threads finish the pass they were in.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Server::Stats before = Stats();
    server->SendPing();
    connection.Send(TickInput(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Server::Stats paused = Stats();
    EXPECT_EQ(paused.Echoes.size(), before.Echoes.size());
    EXPECT_EQ(paused.MessagePackets, before.MessagePackets);

    connection.Paused = false;
    EXPECT_TRUE(server->WaitFor([&](const Server::Stats& s) {
        return s.Echoes.size() > before.Echoes.size() && s.UniqueMessages == 1;
    }));
}

TEST_F(ConnectionTest, SetupRefusesASessionIdTooLongForTheConnectPacket) {
    Server::Options options;
    options.Answer = false;
    StartServer(options);
    struct Case {
        std::string session;
        bool fits;
    };
    std::string emoji60;
    for (int i = 0; i < 60; ++i) {
        emoji60 += "\xf0\x9f\x98\x80";  // two UTF-16 units each
    }
    const std::vector<Case> cases{{std::string(121, 's'), true},
                                  {std::string(122, 's'), false},
                                  {emoji60, true},
                                  {emoji60 + "ab", false}};
    std::list<Connection> clients;
    for (const Case& c : cases) {
        Connection& client = clients.emplace_back();
        if (c.fits) {
            EXPECT_NO_THROW(client.Setup(server->Address(), PlayerId, c.session)) << c.session.size();
            EXPECT_EQ(client.State(), ConnectionState::Connecting);
        } else {
            try {
                client.Setup(server->Address(), PlayerId, c.session);
                ADD_FAILURE() << "accepted " << c.session.size() << " bytes";
            } catch (const std::invalid_argument& error) {
                EXPECT_NE(std::string(error.what()).find("121 at most"), std::string::npos) << error.what();
            }
            EXPECT_EQ(client.State(), ConnectionState::Idle);
            EXPECT_TRUE(client.HasTimedOut());
        }
    }
    // Both that fit arrive whole; the refused ones never went out.
    const auto sessions = [](const Server::Stats& s) {
        return std::set<std::optional<std::string>>(s.SessionIds.begin(), s.SessionIds.end());
    };
    EXPECT_TRUE(server->WaitFor([&](const Server::Stats& s) { return sessions(s).size() == 2; }));
    EXPECT_EQ(sessions(Stats()), (std::set<std::optional<std::string>>{std::string(121, 's'), emoji60}));
}

TEST_F(ConnectionTest, ASocketThatCannotConnectReportsAFailedConnectionAtOnce) {
    StartServer();
    LogRecorder log;
    // Connecting a UDP socket to the broadcast address is refused without the broadcast option.
    connection.Setup(Networking::IPEndPoint{{255, 255, 255, 255}, 5000}, PlayerId, "session");
    EXPECT_EQ(events.Failed, 1);
    EXPECT_EQ(connection.State(), ConnectionState::Idle);
    EXPECT_EQ(log.Containing("Cannot connect to the game server").size(), 1u);
    EXPECT_THROW(connection.Setup(server->Address(), PlayerId, "session"), std::logic_error);
}

// The server's socket goes away mid-match: the refusals that come back end in a failed
// connection, whichever thread meets them first.
TEST_F(ConnectionTest, AServerThatGoesAwayFailsTheConnection) {
    StartServer();
    StartMatch();
    LogRecorder log;
    server.reset();
    for (std::int32_t tick = 1; tick <= 5; ++tick) {
        connection.Send(TickInput(tick));
    }
    EXPECT_TRUE(Eventually([&] { return events.Failed == 1; }));
    EXPECT_FALSE(log.Containing("game server").empty());
}

// A connection whose every send fails, and one whose sends fail for a moment.
class FailingSends : public Connection {
public:
    ~FailingSends() override { Destroy(); }
    std::atomic<int> FailuresLeft{0};

protected:
    void SendDatagram(std::span<const std::uint8_t> datagram) override {
        if (FailuresLeft > 0) {
            --FailuresLeft;
            throw Networking::SocketError("send", ENOBUFS);
        }
        Connection::SendDatagram(datagram);
    }
};

TEST_F(ConnectionTest, SendsThatKeepFailingReportAFailedConnection) {
    StartServer();
    struct Case {
        int failures;
        bool reported;
    };
    for (const Case& c : {Case{5, false}, Case{1'000'000, true}}) {
        SCOPED_TRACE(c.failures);
        LogRecorder log;
        std::atomic<int> failed{0};
        FailingSends client;
        client.OnFailedConnection = [&] { ++failed; };
        client.FailuresLeft = c.failures;
        client.SetReady();
        const auto started = std::chrono::steady_clock::now();
        client.Setup(server->Address(), PlayerId, "session");
        if (c.reported) {
            ASSERT_TRUE(Eventually([&] { return failed == 1; }));
            EXPECT_EQ(log.Containing("Sends to the game server keep failing").size(), 1u);
        } else {
            ASSERT_TRUE(Eventually([&] { return client.State() == ConnectionState::Connected; }));
            EXPECT_EQ(failed, 0);
        }
        client.Destroy();
        // Logged, but not once a pass: a line a second at most.
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto lines = log.Containing("Send to the game server failed");
        EXPECT_FALSE(lines.empty());
        EXPECT_LE(static_cast<double>(lines.size()), seconds + 1.0);
    }
}

// The server acknowledges nothing: once 1024 inputs wait, the next would overwrite the oldest
// and end its resending for good, so the connection reports the failure instead.
TEST_F(ConnectionTest, AFullMessageWindowReportsAFailedConnection) {
    LogRecorder log;
    int failed = 0;
    connection.OnFailedConnection = [&] { ++failed; };
    for (std::int32_t tick = 1; tick <= Connection::WindowSize; ++tick) {
        connection.Send(TickInput(tick));
    }
    EXPECT_EQ(failed, 0);
    connection.Send(TickInput(Connection::WindowSize + 1));
    connection.Send(TickInput(Connection::WindowSize + 2));
    EXPECT_EQ(failed, 1);
    const auto lines = log.Containing("has not acknowledged input message 0 after 1024 newer ones");
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
