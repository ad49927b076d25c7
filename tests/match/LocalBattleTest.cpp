#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bots/Bobot.h"
#include "core/RandomGenerator.h"
#include "match/connection/ConnectionState.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/Player.h"
#include "tests/match/DriverFixture.h"
#include "tests/support/LogRecorder.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

struct LocalRun {
    std::int64_t Start = 0;
    GameState Final;
    std::int32_t Ticks = 0;
    Gameplay::Replay Replay;
    bool Failed = false;
    bool Lost = false;
    Networking::ConnectionState Connection = Networking::ConnectionState::Idle;
};

// A local battle as the app plays it: no server, the client starts the match itself, and once
// set up a bot takes the rival. Frames come every 16 or 17 ms, with a stall now and then.
LocalRun PlayLocal(std::uint64_t botSeed) {
    SettableClock clock;
    ScopedClock installed(clock);
    Engine::MainThreadQueue queue;
    std::shared_ptr<const BattleData> battle = ShippedBattle(8);
    ClientGame match(NoServer(), 1, "player-session-id", nullptr, nullptr, queue);
    LocalRun run;
    // Known before anything else happens, the same way every time.
    run.Failed = match.ConnectionFailed;
    match.ShouldSaveReplay = true;
    match.Setup(battle);
    const std::int64_t start = clock.time();
    run.Start = start;
    match.ServerGameReady(start, Game(*battle).State());
    RandomGenerator botRandom(botSeed);
    match.bobot = std::make_unique<Ai::Bobot>(match.RemotePlayer(), botRandom);
    match.bobot->SetPossibleActions(battle->GameDataHolder->GetBobot("tavine"));
    match.bobot->Difficulty = 0.3f;
    Simulation::InputScript local = Simulation::InputScript::Random(3);
    ScriptedInputManager input([&](std::int32_t tick) { return local.Next(tick); }, false);
    match.IInputManager = &input;

    for (std::int32_t frame = 1; frame < 2000 && !match.game->Ended(); ++frame) {
        queue.Drain();
        // Every 50th frame comes 4 ticks after the one before.
        clock.Set(start + TickStart(frame + 3 * (frame / 50)));
        if (match.Started()) {
            match.Next();
        }
    }
    run.Final = match.game->State();
    run.Ticks = match.gameTime->CurrentTick;
    run.Replay = match.Replay;
    run.Lost = match.ConnectionLost;
    run.Connection = match.Connection->State();
    return run;
}

TEST(LocalBattle, ABotPlaysTheRivalToTheEndWithOneStateOfItsOwnPerFrame) {
    LogRecorder log;
    const LocalRun run = PlayLocal(21);
    EXPECT_TRUE(run.Failed) << "a battle without a server counts its connection as failed from the start";
    EXPECT_EQ(run.Connection, Networking::ConnectionState::Idle) << "no socket, no threads";
    EXPECT_FALSE(run.Lost) << "a battle without a server has nothing to lose";
    EXPECT_TRUE(run.Final.Ended);
    EXPECT_TRUE(log.Containing("failed").empty());

    ASSERT_FALSE(run.Replay.List.empty());
    std::size_t botInputs = 0;
    for (const Gameplay::ReplaySnapshot& frame : run.Replay.List) {
        SCOPED_TRACE(frame.CurrentTick);
        ASSERT_EQ(frame.NetworkSnapshots.size(), 1u);
        const auto& own = frame.NetworkSnapshots[0];
        // An absolute clock time, unlike a server state's.
        EXPECT_EQ(own.ReceviedTime, run.Start + frame.Time);
        EXPECT_EQ(own.Snapshot, frame.GameState);
        // The rival's inputs that the frame's ticks applied, each at its own tick (the bot made
        // them 8 ticks before): what a replay played back without the bot needs.
        const std::int32_t ran = static_cast<std::int32_t>(frame.LocalInputs.size());
        std::int32_t previous = frame.CurrentTick;
        for (const GameInput& input : own.Inputs) {
            EXPECT_TRUE(input.Present);
            EXPECT_GT(input.Tick, previous);
            EXPECT_LE(input.Tick, frame.CurrentTick + ran);
            previous = input.Tick;
            ++botInputs;
        }
    }
    EXPECT_GT(botInputs, 100u);
}

// The bot draws from the generator it is given: a seed gives the same battle every time, and
// another seed another battle.
TEST(LocalBattle, IsTheSameBattleForTheSameBotSeed) {
    const LocalRun first = PlayLocal(21);
    const LocalRun again = PlayLocal(21);
    const LocalRun other = PlayLocal(22);
    EXPECT_EQ(first.Final, again.Final);
    EXPECT_EQ(first.Ticks, again.Ticks);
    ASSERT_EQ(first.Replay.List.size(), again.Replay.List.size());
    for (std::size_t i = 0; i < first.Replay.List.size(); ++i) {
        EXPECT_EQ(first.Replay.List[i].NetworkSnapshots[0].Inputs,
                  again.Replay.List[i].NetworkSnapshots[0].Inputs)
            << "frame " << i;
    }
    EXPECT_NE(first.Final, other.Final);
}

}  // namespace
