#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "match/replay/ReplayConnection.h"
#include "match/replay/ReplayInputManager.h"
#include "simulation/snapshots/GameState.h"

using namespace Velmor;
using Gameplay::ReplayConnection;
using Gameplay::ReplayInputManager;

namespace {

GameInput At(std::int32_t tick, bool attack) {
    GameInput input;
    input.Tick = tick;
    input.Present = true;
    input.AttackLeft = attack;
    return input;
}

TEST(ReplayInputManager, GivesTheRecordedInputOfEachTickAndNothingForOthers) {
    ReplayInputManager source;
    // Tick 10 is given twice with different attacks, which shows that the earlier entry wins.
    source.Setup(true, 2, {At(10, true), At(11, false), At(10, false)});
    EXPECT_TRUE(source.Reliable());
    EXPECT_EQ(source.InputLag(), 2);
    source.SetInputLag(0);
    EXPECT_EQ(source.InputLag(), 2) << "the recorded lag stands";

    EXPECT_EQ(source.GetInput(10), At(10, true)) << "the first of the tick";
    EXPECT_EQ(source.GetInput(11), At(11, false));
    const GameInput none = source.GetInput(12);
    // A tick without a record still gets an input carrying the tick asked for; only `Present`
    // tells it from a recorded one.
    EXPECT_EQ(none.Tick, 12);
    EXPECT_FALSE(none.Present);
    EXPECT_TRUE(none.IsEmpty());
    source.ProcessInput();
    EXPECT_TRUE(source.GetLog().empty());

    // The next frame's values replace this frame's.
    source.Setup(false, 0, {});
    EXPECT_FALSE(source.Reliable());
    EXPECT_FALSE(source.GetInput(10).Present);
}

TEST(ReplayConnection, QueuesTheRecordedStatesInOrderAsIfTheyHadArrived) {
    using Connection = ReplayConnection<GameInput, GameState>;
    Connection connection;
    // A packet without states queues nothing, so the reader never sees an empty snapshot.
    connection.ReceiveStatePacket({});
    EXPECT_FALSE(connection.HasSnapshot());

    GameState first;
    first.Tick = 40;
    GameState second;
    second.Tick = 41;
    second.Ended = true;
    // Each entry's inputs stay with its own state: the input of tick 41 comes out with the state
    // of tick 40. The leading numbers 123 and 456 do not become receipt times.
    connection.ReceiveStatePacket({{123, first, {At(41, true)}}, {456, second, {}}});
    // What the driver sends and its goodbye go nowhere.
    connection.Send(At(44, true));
    connection.Disconnect();

    ASSERT_TRUE(connection.HasSnapshot());
    const Connection::SnapshotWithInputs a = connection.GetSnapshot();
    EXPECT_EQ(a.Snapshot, first);
    EXPECT_EQ(a.Inputs, std::vector<GameInput>{At(41, true)});
    EXPECT_EQ(a.ReceviedTime, 0) << "a recorded state has no receipt time";
    ASSERT_TRUE(connection.HasSnapshot());
    // Each read takes the front entry away, so the second call yields the state of tick 41 and the
    // queue is then empty.
    const Connection::SnapshotWithInputs b = connection.GetSnapshot();
    EXPECT_EQ(b.Snapshot, second);
    EXPECT_TRUE(b.Inputs.empty());
    EXPECT_FALSE(connection.HasSnapshot());
    EXPECT_EQ(connection.UnackedMessages(), 0);
}

}  // namespace
