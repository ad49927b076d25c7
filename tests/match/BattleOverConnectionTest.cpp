#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "simulation/synctest/InputScript.h"
#include "tests/match/ConnectionFixture.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

struct BattleCase {
    const char* name;
    DatagramFaults toClient;
    DatagramFaults fromClient;
};

class BattleOverConnection : public ConnectionTest, public ::testing::WithParamInterface<BattleCase> {};

// A whole battle at 60 ticks a second against the server's own world: every input the client
// sends reaches the server and is applied at its own tick, and every state that arrives is
// exactly the server's state of that tick, projectiles (and the bit shift they bring) included.
TEST_P(BattleOverConnection, ExchangesInputsAndStatesForAWholeBattle) {
    battle = ShippedBattle(5);
    Server::Options options;
    options.ToClient = GetParam().toClient;
    options.FromClient = GetParam().fromClient;
    options.Rival = Playing(Simulation::InputScript::Scripted(200));
    StartServer(options);

    const MatchRun run = Play(Simulation::InputScript::Random(31));
    ASSERT_TRUE(run.Ended) << "no state ended the battle";
    ASSERT_TRUE(server->WaitFor([](const Server::Stats& s) { return s.Ended; }));
    EXPECT_TRUE(Eventually([&] { return connection.UnackedMessages() == 0; }))
        << "inputs left unacknowledged";
    EXPECT_EQ(events.Failed, 0);

    const Server::Record record = server->WorldRecord();
    const Server::Stats stats = Stats();
    EXPECT_EQ(stats.MissedInputs, 0);
    EXPECT_EQ(stats.Unreadable, 0);
    ASSERT_GT(stats.WorldTick, 0);
    ASSERT_EQ(record.ClientInputs.size(), static_cast<std::size_t>(stats.WorldTick));
    for (const auto& [tick, applied] : record.ClientInputs) {
        ASSERT_TRUE(run.Sent.contains(tick)) << tick;
        ASSERT_EQ(applied, run.Sent.at(tick)) << "tick " << tick;
    }

    std::size_t withProjectiles = 0;
    std::size_t rivalInputs = 0;
    for (const Connection::SnapshotWithInputs& received : run.Received) {
        const std::int32_t tick = received.Snapshot.Tick;
        ASSERT_TRUE(record.States.contains(tick)) << tick;
        ASSERT_EQ(received.Snapshot, record.States.at(tick)) << "state of tick " << tick;
        withProjectiles +=
            received.Snapshot.Player1.Emissions.size() + received.Snapshot.Player2.Emissions.size() > 0;
        for (const GameInput& input : received.Inputs) {
            EXPECT_GT(input.Tick, tick);
            if (record.RivalInputs.contains(input.Tick)) {
                ASSERT_EQ(input, record.RivalInputs.at(input.Tick)) << "rival input of tick " << input.Tick;
                ++rivalInputs;
            }
        }
    }
    EXPECT_GT(withProjectiles, 0u);
    EXPECT_GT(rivalInputs, 0u);
    // A state after every tick: most of them arrive, even over the lossy link.
    EXPECT_GT(run.Received.size(), 150u);
    // Pings now and then, each answered with its own id.
    EXPECT_FALSE(stats.Echoes.empty());
    for (const auto& echo : stats.Echoes) {
        EXPECT_TRUE(echo.Id >= 1 && echo.Id <= stats.PingsSent) << echo.Id;
    }

    // The match driver says goodbye on every frame after the end; here a few times, as the link
    // may lose some.
    EXPECT_TRUE(Eventually([&] {
        connection.Disconnect();
        return Stats().Disconnects > 0;
    }));
}

INSTANTIATE_TEST_SUITE_P(Links, BattleOverConnection,
                         ::testing::Values(BattleCase{"Clean", {}, {}},
                                           BattleCase{"Lossy",
                                                      {0.3, 0.1, 0.1, 0.1, std::chrono::milliseconds(40)},
                                                      {0.3, 0.1, 0.1, 0.1, std::chrono::milliseconds(40)}}),
                         [](const ::testing::TestParamInfo<BattleCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
