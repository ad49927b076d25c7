#include "simulation/synctest/SyncTest.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

#include "core/gameplay/Frame.h"
#include "core/serialization/Deserializer.h"
#include "simulation/fighter/Player.h"
#include "simulation/snapshots/RollbackSave.h"
#include "simulation/world/Game.h"

namespace Velmor::Simulation {

namespace {

using StateBytes = std::vector<std::uint8_t>;

// One tick of the run: its frame, the straight world's state bytes and the rolled world's
// own save after that tick.
struct Saved {
    Gameplay::Frame Frame;
    StateBytes Straight;
    RollbackSave Rolled;
};

StateBytes Bytes(const GameState& state, std::vector<std::uint8_t>& buffer) {
    const auto written = HeadlessBattle::Write(state, buffer);
    return StateBytes(written.begin(), written.end());
}

std::string Mismatch(std::int32_t tick, std::int32_t depth, const StateBytes& straight,
                     const StateBytes& rolled, const GameState& straightState, const GameState& rolledState) {
    const auto diff = std::mismatch(straight.begin(), straight.end(), rolled.begin(), rolled.end());
    std::ostringstream out;
    out << "Tick " << tick << " differs after a rollback of " << depth << " ticks: first byte "
        << (diff.first - straight.begin()) << " of " << straight.size() << " / " << rolled.size() << "\n"
        << "-- straight\n"
        << HeadlessBattle::Describe(straightState) << "-- rolled back\n"
        << HeadlessBattle::Describe(rolledState);
    return out.str();
}

}  // namespace

SyncTestReport SyncTest::Run(const BattleData& battleData, InputScript player1, InputScript player2,
                             const SyncTestOptions& options) {
    SyncTestReport report;
    Game straight(battleData);
    Game rolled(battleData);
    const auto depthLimit = static_cast<std::size_t>(std::max(options.MaxRollback, 1));
    // history[t % size] holds tick t.
    std::vector<Saved> history(depthLimit + 1);
    std::vector<std::uint8_t> buffer(HeadlessBattle::StateBufferSize);

    std::int32_t endTick = -1;
    const std::int32_t lastTick = HeadlessBattle::FirstTick + options.MaxTicks - 1;
    for (std::int32_t tick = HeadlessBattle::FirstTick; tick <= lastTick; ++tick) {
        if (endTick < 0 && straight.Ended()) {
            endTick = tick;
        }
        if (endTick >= 0 && tick - endTick >= options.TicksAfterEnd) {
            break;
        }
        Saved& now = history[static_cast<std::size_t>(tick) % history.size()];
        now.Frame.Time.CurrentTick = tick;
        now.Frame.P1Input = player1.Next(tick);
        now.Frame.P2Input = player2.Next(tick);
        straight.Tick(now.Frame);
        now.Straight = Bytes(straight.State(), buffer);
        rolled.Tick(now.Frame);
        now.Rolled = rolled.Save();

        // Back to the end of tick `tick - depth`, then forward again.
        const auto depth = std::min<std::int32_t>(static_cast<std::int32_t>(tick % depthLimit) + 1,
                                                  tick - HeadlessBattle::FirstTick);
        if (depth <= 0) {
            continue;
        }
        const std::int32_t from = tick - depth;
        Gameplay::GameTime time = now.Frame.Time;
        time.CurrentTick = from;
        rolled.Restore(history[static_cast<std::size_t>(from) % history.size()].Rolled, time);
        if (options.Tamper) {
            options.Tamper(rolled);
        }
        ++report.Rollbacks;
        for (std::int32_t again = from + 1; again <= tick; ++again) {
            Saved& saved = history[static_cast<std::size_t>(again) % history.size()];
            rolled.Tick(saved.Frame);
            saved.Rolled = rolled.Save();
            const StateBytes bytes = Bytes(saved.Rolled.State, buffer);
            if (bytes != saved.Straight) {
                GameState straightState;
                Serialization::Deserializer reader(saved.Straight);
                straightState.Deserialize(reader);
                report.Passed = false;
                report.Failure =
                    Mismatch(again, depth, saved.Straight, bytes, straightState, saved.Rolled.State);
                report.Result = HeadlessBattle::Result(straight);
                return report;
            }
        }
    }
    report.Result = HeadlessBattle::Result(straight);
    return report;
}

}  // namespace Velmor::Simulation
