/*
 * Plays a short match against a test server that mixes one kind of malformed datagram into its
 * traffic, once for each kind. When the inputs are acknowledged, the states the client received
 * and the inputs the server applied are compared tick by tick with the other side's record. The
 * log is then searched for the line that kind should leave, and the number of such lines is held
 * against the time the match took.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "simulation/synctest/InputScript.h"
#include "tests/match/ConnectionFixture.h"
#include "tests/support/LogRecorder.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

struct BadCase {
    const char* name;
    // Selects what the server sends; each test run uses a single kind, so a failure points to one
    // way of being malformed.
    BadDatagram kind;
    // What the dropped datagram's log line says.
    const char* logged;
};

class BadDatagrams : public ConnectionTest, public ::testing::WithParamInterface<BadCase> {};

// After every state the server sends a bad datagram: each is dropped with a line in the log,
// no more than a line a second, and the connection goes on taking states and having its inputs
// acknowledged as if nothing had come.
TEST_P(BadDatagrams, AreDroppedAndLeaveTheConnectionWorking) {
    Server::Options options;
    options.BadDatagrams = {GetParam().kind};
    options.BadDatagramRate = 1.0;
    StartServer(options);
    LogRecorder log;
    const auto started = std::chrono::steady_clock::now();

    const MatchRun run = Play(Simulation::InputScript::Random(5), 60);
    // Both waits come before the records are read: the server has to reach tick 60, and the last
    // inputs have to be acknowledged.
    ASSERT_TRUE(server->WaitFor([](const Server::Stats& s) { return s.WorldTick >= 60; }));
    EXPECT_TRUE(Eventually([&] { return connection.UnackedMessages() == 0; }));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_EQ(events.Failed, 0);
    EXPECT_EQ(connection.State(), Networking::ConnectionState::Connected);
    const Server::Stats stats = Stats();
    // Guards against an empty pass: without enough bad datagrams sent and good states received,
    // the comparisons below would prove little.
    EXPECT_GE(stats.BadDatagramsSent, 50);
    EXPECT_GE(run.Received.size(), 50u);
    const Server::Record record = server->WorldRecord();
    for (const Connection::SnapshotWithInputs& received : run.Received) {
        // Checked first because at() throws for a tick the record lacks.
        ASSERT_TRUE(record.States.contains(received.Snapshot.Tick));
        ASSERT_EQ(received.Snapshot, record.States.at(received.Snapshot.Tick))
            << "tick " << received.Snapshot.Tick;
    }
    for (const auto& [tick, applied] : record.ClientInputs) {
        ASSERT_EQ(applied, run.Sent.at(tick)) << "tick " << tick;
    }

    const auto lines = log.Containing(GetParam().logged);
    EXPECT_FALSE(lines.empty()) << "nothing logged";
    // The extra one allows for a line right at the start: in 1.5 seconds, lines at 0 and 1 make 2,
    // within the limit of 2.5. The message is built only on failure, so front() is not called on
    // an empty list.
    EXPECT_LE(static_cast<double>(lines.size()), seconds + 1.0) << lines.front().Text;
}

// The texts must match the wording of the log, so rewording a message means changing its case
// here. The case name becomes the end of the test name, and so has to be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadDatagrams,
    ::testing::Values(BadCase{"Empty", BadDatagram::Empty, "packet with 0 size"},
                      BadCase{"Truncated", BadDatagram::Truncated, "Dropped a game server datagram"},
                      BadCase{"Oversized", BadDatagram::Oversized, "larger than the receive buffer of 10240"},
                      BadCase{"UnknownKind", BadDatagram::UnknownKind, "unknown packet kind 9"},
                      BadCase{"InputCountPastEnd", BadDatagram::InputCountPastEnd, "inputs: 255 counted"},
                      BadCase{"ProjectileCountPastEnd", BadDatagram::ProjectileCountPastEnd,
                              "State packet: read of"},
                      BadCase{"UnplayableState", BadDatagram::UnplayableState, "cannot be played"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
