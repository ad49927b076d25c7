#include "tests/match/ConnectionFixture.h"

#include <cmath>

#include "core/gameplay/Clock.h"

namespace Velmor::Testing {

namespace {
// How far ahead of the match clock an input is sent, as the match driver stamps them.
constexpr std::int32_t InputLead = 4;
// No battle of these tests lasts longer; a run that does has hung.
constexpr std::chrono::seconds RunBound{90};
}  // namespace

ConnectionTest::MatchRun ConnectionTest::Play(Simulation::InputScript script, std::int32_t lastTick) {
    MatchRun run;
    connection.SetReady();
    Connect();
    if (!Eventually([&] { return events.GameReady.load() == 1; })) {
        ADD_FAILURE() << "no game start";
        return run;
    }
    const std::int64_t start = events.StartTime;
    const auto bound = std::chrono::steady_clock::now() + RunBound;
    std::int32_t next = 1;
    while (!run.Ended && std::chrono::steady_clock::now() < bound) {
        const auto now = static_cast<double>(Networking::Clock::Time() - start);
        const auto due = static_cast<std::int32_t>(std::floor(now * 60.0 / 1000.0));
        if (due > lastTick) {
            break;
        }
        for (; next <= due + InputLead; ++next) {
            GameInput input = script.Next(next);
            input.Tick = next;
            connection.Send(input);
            run.Sent[next] = input;
        }
        while (connection.HasSnapshot()) {
            run.Received.push_back(connection.GetSnapshot());
            run.Ended = run.Ended || run.Received.back().Snapshot.Ended;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return run;
}

}  // namespace Velmor::Testing
