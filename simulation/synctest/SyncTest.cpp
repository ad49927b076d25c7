/*
 * Checks that a world which is repeatedly rolled back and re-simulated reaches the same serialized
 * bytes as one that runs straight through. For each tick, Run steps both worlds with one frame and
 * stores that frame and the straight state in a ring. It then restores the second world from an
 * earlier slot and replays the stored frames up to the present. The replay has to use those frames
 * because the input scripts are asked only once per tick.
 */
#include "simulation/synctest/SyncTest.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/gameplay/Frame.h"
#include "core/serialization/Deserializer.h"
#include "simulation/fighter/Player.h"
#include "simulation/snapshots/GameStateValidator.h"
#include "simulation/snapshots/RollbackSave.h"
#include "simulation/world/Game.h"

namespace Velmor::Simulation {

namespace {

using StateBytes = std::vector<std::uint8_t>;

// FNV's 64-bit prime, folding each tick's hash into the run's digest.
constexpr std::uint64_t DigestPrime = 1099511628211ull;

// One tick of the run: its frame, the straight world's state bytes and the rolled world's own
// save after that tick.
struct Saved {
    Gameplay::Frame Frame;
    StateBytes Straight;
    // Filled on the InMemory path alone; the byte paths restore from Straight.
    RollbackSave Rolled;
};

// Copies the bytes out, since the next call writes over the shared buffer.
StateBytes Bytes(const GameState& state, std::vector<std::uint8_t>& buffer) {
    const auto written = HeadlessBattle::Write(state, buffer);
    return StateBytes(written.begin(), written.end());
}

GameState Read(const StateBytes& bytes) {
    GameState state;
    Serialization::Deserializer reader(bytes);
    state.Deserialize(reader);
    return state;
}

std::string Mismatch(std::int32_t tick, std::int32_t depth, RestorePath path, const StateBytes& straight,
                     const StateBytes& rolled) {
    // This form stops at the shorter end, so when one state is a prefix of the other the offset is
    // the shorter length.
    const auto diff = std::mismatch(straight.begin(), straight.end(), rolled.begin(), rolled.end());
    std::ostringstream out;
    out << "Tick " << tick << " differs after a rollback of " << depth << " ticks (" << RestorePathName(path)
        << "): first byte " << (diff.first - straight.begin()) << " of " << straight.size() << " / "
        << rolled.size() << "\n"
        << "-- fields that differ (straight / rolled back)\n"
        << HeadlessBattle::Differences(Read(straight), Read(rolled)) << "-- straight\n"
        << HeadlessBattle::Describe(Read(straight)) << "-- rolled back\n"
        << HeadlessBattle::Describe(Read(rolled));
    return out.str();
}

// What a client does with a server's state: read it as it came, refusing a bad one, and
// restore the world from it.
void RestoreFromBytes(Game& world, const StateBytes& bytes, const Gameplay::GameTime& time) {
    GameState state;
    // A refused state throws before SyncState touches the world; Run catches it and reports it as
    // Threw.
    if (auto fault = GameStateValidator::Read(bytes, state)) {
        throw std::invalid_argument(*fault);
    }
    world.SyncState(state, time);
}

}  // namespace

std::optional<RestorePath> ParseRestorePath(std::string_view text) {
    // Comparing with RestorePathName keeps the texts in one place. A new path has to join this
    // list too, or its name gives nullopt.
    for (const RestorePath path :
         {RestorePath::InMemory, RestorePath::Bytes, RestorePath::BytesIntoFreshWorld}) {
        if (text == RestorePathName(path)) {
            return path;
        }
    }
    return std::nullopt;
}

std::string_view RestorePathName(RestorePath path) {
    switch (path) {
        case RestorePath::InMemory:
            return "memory";
        case RestorePath::Bytes:
            return "bytes";
        case RestorePath::BytesIntoFreshWorld:
            return "fresh";
    }
    return "memory";
}

SyncTestReport SyncTest::Run(const BattleData& battleData, InputScript player1, InputScript player2,
                             const SyncTestOptions& options) {
    SyncTestReport report;
    const RestorePath path = options.Path;
    Game straight(battleData);
    auto rolled = std::make_unique<Game>(battleData);
    // At least 1, because the depth is chosen by a remainder of this value; a MaxRollback of 0
    // still goes back one tick.
    const auto depthLimit = static_cast<std::size_t>(std::max(options.MaxRollback, 1));
    // history[t % size] holds tick t.
    std::vector<Saved> history(depthLimit + 1);
    std::vector<std::uint8_t> buffer(HeadlessBattle::StateBufferSize);

    std::int32_t endTick = -1;
    const std::int32_t lastTick = HeadlessBattle::FirstTick + options.MaxTicks - 1;
    for (std::int32_t tick = HeadlessBattle::FirstTick; tick <= lastTick; ++tick) {
        // Noticed at the start of the next tick: a world that ends in tick 100 sets endTick to
        // 101, and with TicksAfterEnd 90 the last tick run is 190.
        if (endTick < 0 && straight.Ended()) {
            endTick = tick;
        }
        if (endTick >= 0 && tick - endTick >= options.TicksAfterEnd) {
            break;
        }
        // A limit of 8 gives 9 slots, for the current tick and the 8 before it. Tick 23 writes
        // slot 5 and goes back 8 ticks to tick 15, still intact in slot 6.
        Saved& now = history[static_cast<std::size_t>(tick) % history.size()];
        now.Frame.Time.CurrentTick = tick;
        now.Frame.P1Input = player1.Next(tick);
        now.Frame.P2Input = player2.Next(tick);
        straight.Tick(now.Frame);
        now.Straight = Bytes(straight.State(), buffer);
        rolled->Tick(now.Frame);
        if (path == RestorePath::InMemory) {
            now.Rolled = rolled->Save();
        }

        // Back to the end of tick `tick - depth`, then forward again.
        const auto depth = std::min<std::int32_t>(static_cast<std::int32_t>(tick % depthLimit) + 1,
                                                  tick - HeadlessBattle::FirstTick);
        // With a limit of 8, tick 20 goes back 20 % 8 + 1 = 5 ticks. Tick 2 would go back 3 but is
        // cut to 1, and tick 1 gets 0 because no earlier tick is stored.
        if (depth <= 0) {
            continue;
        }
        const std::int32_t from = tick - depth;
        const Saved& back = history[static_cast<std::size_t>(from) % history.size()];
        Gameplay::GameTime time = now.Frame.Time;
        time.CurrentTick = from;
        // Declared outside the try so that the handler can name the tick; it stays at `from` when
        // the restore itself throws.
        std::int32_t again = from;
        try {
            switch (path) {
                case RestorePath::InMemory:
                    rolled->Restore(back.Rolled, time);
                    break;
                case RestorePath::Bytes:
                    RestoreFromBytes(*rolled, back.Straight, time);
                    break;
                case RestorePath::BytesIntoFreshWorld:
                    // Nothing the old world had gathered survives, so it can't cover up a value
                    // the bytes leave out.
                    rolled = std::make_unique<Game>(battleData);
                    RestoreFromBytes(*rolled, back.Straight, time);
                    break;
            }
            if (options.Tamper) {
                options.Tamper(*rolled);
            }
            ++report.Rollbacks;
            bool differed = false;
            for (again = from + 1; again <= tick; ++again) {
                Saved& saved = history[static_cast<std::size_t>(again) % history.size()];
                rolled->Tick(saved.Frame);
                StateBytes bytes;
                if (path == RestorePath::InMemory) {
                    // Overwrites the earlier save, so later rollbacks start from states that were
                    // themselves re-simulated.
                    saved.Rolled = rolled->Save();
                    bytes = Bytes(saved.Rolled.State, buffer);
                } else {
                    bytes = Bytes(rolled->State(), buffer);
                }
                // Folded in before the comparison so that ticks that differ count too; the
                // multiplication makes their order matter.
                report.Digest = (report.Digest ^ HeadlessBattle::Hash(bytes)) * DigestPrime;
                if (bytes == saved.Straight) {
                    continue;
                }
                report.Passed = false;
                if (report.Failure.empty()) {
                    report.Failure = Mismatch(again, depth, path, saved.Straight, bytes);
                }
                // Counts the rollback once, however many of its ticks differ.
                if (!differed) {
                    differed = true;
                    ++report.MismatchedRollbacks;
                }
                if (path == RestorePath::InMemory) {
                    report.Result = HeadlessBattle::Result(straight);
                    return report;
                }
            }
        } catch (const std::exception& error) {
            std::ostringstream out;
            out << "Tick " << again << " of a rollback of " << depth << " ticks from tick " << from << " ("
                << RestorePathName(path) << ") threw: " << error.what() << "\n-- restored\n"
                << HeadlessBattle::Describe(Read(back.Straight));
            report.Passed = false;
            report.Threw = true;
            report.Failure = out.str();
            report.Result = HeadlessBattle::Result(straight);
            return report;
        }
    }
    report.Result = HeadlessBattle::Result(straight);
    return report;
}

}  // namespace Velmor::Simulation
