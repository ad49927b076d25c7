#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "simulation/fighter/Player.h"
#include "tests/match/DriverFixture.h"
#include "tests/support/LogRecorder.h"

using namespace Velmor;
using namespace Velmor::Testing;

namespace {

std::vector<std::int32_t> TicksOf(const std::vector<GameInput>& list) {
    std::vector<std::int32_t> ticks;
    for (const GameInput& input : list) {
        ticks.push_back(input.Tick);
    }
    std::sort(ticks.begin(), ticks.end());
    return ticks;
}

std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> ticks;
    for (std::int32_t tick = first; tick <= last; ++tick) {
        ticks.push_back(tick);
    }
    return ticks;
}

// One frame that finds the clock some ticks away from the tick counter: how many ticks it runs,
// how it stamps what it sends, and what a catch-up tick keeps of a gesture.
struct FrameCase {
    const char* name;
    std::int32_t lag;
    bool reliable;
    std::int32_t gap;
    std::int32_t ran;
    std::int32_t endsAt;
};

class FrameGap : public DriverTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameGap, RunsTheDueTicksWithStampedInputs) {
    const FrameCase c = GetParam();
    // Every tick the source returns an attack, a dash, the guard and the stick.
    for (GameInput& made : inputs.Local) {
        made.Present = true;
        made.AttackLeft = true;
        made.MoveAction = PlayerAction::DashLeft;
        made.Hold = true;
        made.Axis2D = {0.5f, 1.0f};
    }
    Start(c.reliable, c.lag);
    PlayTo(20);
    driver->ShouldSaveReplay = true;
    connection->Sent.clear();

    FrameAt(20 + c.gap);
    EXPECT_EQ(CurrentTick(), c.endsAt);
    EXPECT_EQ(driver->Counts.ClockJumps, std::abs(c.gap) > ClientGame::MaxCatchUpTicks ? 1 : 0);
    ASSERT_EQ(connection->Sent.size(), static_cast<std::size_t>(c.ran));
    for (std::int32_t i = 0; i < c.ran; ++i) {
        SCOPED_TRACE(i);
        const GameInput& sent = connection->Sent[static_cast<std::size_t>(i)];
        EXPECT_EQ(sent.Tick, 21 + i + ClientGame::InputLag - c.lag);
        const bool once = i == 0 || c.reliable;
        EXPECT_EQ(sent.AttackLeft, once);
        EXPECT_EQ(sent.MoveAction, once ? PlayerAction::DashLeft : PlayerAction::None);
        EXPECT_TRUE(sent.Hold);
        EXPECT_EQ(sent.Axis2D, Vector2(0.5f, 1.0f));
    }

    // The frame's record keeps what the source returned, as it returned it.
    ASSERT_EQ(driver->Replay.List.size(), 1u);
    const Gameplay::ReplaySnapshot& frame = driver->Replay.List.back();
    EXPECT_EQ(frame.CurrentTick, 20);
    EXPECT_EQ(frame.TickGap, c.gap);
    EXPECT_EQ(frame.ExpectedTickOnStart, 20 + c.gap);
    EXPECT_EQ(frame.Reliable, c.reliable);
    EXPECT_EQ(frame.InputLag, c.lag);
    ASSERT_EQ(frame.LocalInputs.size(), static_cast<std::size_t>(c.ran));
    for (const GameInput& taken : frame.LocalInputs) {
        EXPECT_TRUE(taken.AttackLeft);
        EXPECT_EQ(taken.MoveAction, PlayerAction::DashLeft);
    }
}

INSTANTIATE_TEST_SUITE_P(Driver, FrameGap,
                         ::testing::Values(FrameCase{"InStep", 0, true, 1, 1, 21},
                                           FrameCase{"SourceLagFour", 4, true, 1, 1, 21},
                                           FrameCase{"ThreeBehindReliable", 0, true, 3, 3, 23},
                                           FrameCase{"ThreeBehindUnreliable", 2, false, 3, 3, 23},
                                           FrameCase{"EightBehind", 0, false, 8, 8, 28},
                                           FrameCase{"NineBehindJumps", 0, true, 9, 0, 29},
                                           FrameCase{"NineAheadJumpsBack", 0, true, -9, 0, 11},
                                           FrameCase{"AheadRunsNothing", 0, true, -3, 0, 20}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             return std::string(info.param.name);
                         });

// The developer "win" control drops the rival's health at the tick its input takes effect: 4
// ticks after the touch less the source's lag.
TEST_F(DriverTest, LocalInputTakesEffectFourTicksAheadLessTheSourceLag) {
    for (std::int32_t lag : {0, 2, 4}) {
        SCOPED_TRACE(lag);
        for (GameInput& made : inputs.Local) {
            made = GameInput{};
            made.Present = true;
        }
        inputs.Local[30].Win = true;
        inputs.Local[31].Present = false;
        Start(true, lag);
        std::int32_t won = -1;
        for (std::int32_t tick = 0; tick <= 40; ++tick) {
            FrameAt(tick);
            if (won < 0 && driver->RemotePlayer().Health <= 0.0f) {
                won = tick;
            }
        }
        EXPECT_EQ(won, 30 + ClientGame::InputLag - lag);
        // An input that is not present is sent, and not kept for the prediction.
        const std::int32_t stamped = 31 + ClientGame::InputLag - lag;
        EXPECT_TRUE(std::any_of(connection->Sent.begin(), connection->Sent.end(), [&](const GameInput& sent) {
            return sent.Tick == stamped && !sent.Present;
        }));
        EXPECT_TRUE(std::none_of(driver->pendingInputs.begin(), driver->pendingInputs.end(),
                                 [&](const GameInput& held) { return held.Tick == stamped; }));
        connection->Sent.clear();
    }
}

// A state of an earlier tick: the world goes back to it and simulates the predicted ticks again
// with the state's rival inputs, ending where a world that never guessed ends; a state of a
// later tick moves the counter there without simulating.
TEST_F(DriverTest, RestoresAStateAndSimulatesThePredictedTicksAgain) {
    const struct {
        std::int32_t stateTick;
        std::int64_t resimulated;
    } cases[] = {{100, 4}, {110, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stateTick);
        StraightRun server(*battle, inputs);
        connection->Sent.clear();
        Start();
        PlayTo(104);
        const GameState predicted = driver->game->State();
        ASSERT_NE(predicted, server.At(104)) << "the prediction without rival inputs should differ";

        connection->Deliver(server.At(c.stateTick), inputs.RivalFrom(c.stateTick + 1, c.stateTick + 8));
        driver->Next();
        EXPECT_EQ(CurrentTick(), std::max(104, c.stateTick));
        EXPECT_EQ(driver->Counts.Rollbacks, 1);
        EXPECT_EQ(driver->Counts.ResimulatedTicks, c.resimulated);
        EXPECT_EQ(driver->game->State(), server.At(std::max(104, c.stateTick)));
        // Those the state covers are gone. The input of each tick the state passed over is read
        // and sent all the same: it takes effect 4 ticks on, which the server has yet to run.
        const std::int32_t reached = std::max(104, c.stateTick);
        EXPECT_EQ(TicksOf(driver->pendingInputs), Range(c.stateTick + 1, reached + ClientGame::InputLag));
        EXPECT_EQ(TicksOf(connection->Sent), Range(ClientGame::InputLag, reached + ClientGame::InputLag));
        EXPECT_EQ(TicksOf(driver->rivalInputs), Range(c.stateTick + 1, c.stateTick + 8));
    }
}

// Two states drained in one frame: both recorded, the second restored.
TEST_F(DriverTest, OfTwoStatesInOneFrameOnlyTheLastIsRestored) {
    StraightRun server(*battle, inputs);
    Start();
    PlayTo(104);
    driver->ShouldSaveReplay = true;
    connection->Deliver(server.At(100), inputs.RivalFrom(101, 101), start + 1650);
    connection->Deliver(server.At(102), inputs.RivalFrom(103, 110), start + 1700);
    driver->Next();

    EXPECT_EQ(driver->Counts.Rollbacks, 1);
    EXPECT_EQ(driver->Counts.ResimulatedTicks, 2);
    EXPECT_EQ(driver->game->State(), server.At(104));
    EXPECT_EQ(TicksOf(driver->rivalInputs), Range(103, 110));
    const auto& recorded = driver->Replay.List.back().NetworkSnapshots;
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].Snapshot.Tick, 100);
    EXPECT_EQ(recorded[0].ReceviedTime, 1650);
    EXPECT_EQ(recorded[1].Snapshot.Tick, 102);
    EXPECT_EQ(recorded[1].ReceviedTime, 1700);
}

// A state that arrives after a newer one was restored is recorded and left alone: restoring it
// would replay ticks whose local inputs the newer state has already dropped. Once the tick
// counter has been set back below the newer state, it may be restored again.
TEST_F(DriverTest, AnOlderStateAfterANewerOneIsRecordedNotRestored) {
    StraightRun server(*battle, inputs);
    Start();
    PlayTo(106);
    driver->ShouldSaveReplay = true;
    connection->Deliver(server.At(103), inputs.RivalFrom(104, 111));
    FrameAt(107);
    connection->Deliver(server.At(101), inputs.RivalFrom(102, 109));
    FrameAt(108);
    EXPECT_EQ(driver->Counts.Rollbacks, 1);
    EXPECT_EQ(driver->Counts.OlderStates, 1);
    EXPECT_EQ(driver->Replay.List.back().NetworkSnapshots.size(), 1u);
    EXPECT_EQ(driver->game->State(), server.At(108));
    EXPECT_EQ(TicksOf(driver->rivalInputs), Range(104, 111));

    connection->Deliver(server.At(105), inputs.RivalFrom(106, 113));
    FrameAt(109);
    EXPECT_EQ(driver->Counts.Rollbacks, 2);
    EXPECT_EQ(driver->game->State(), server.At(109));

    // The clock goes back far enough to jump: the counter stands below the newest state.
    FrameAt(95);
    ASSERT_EQ(CurrentTick(), 95);
    connection->Deliver(server.At(101), inputs.RivalFrom(102, 109));
    driver->Next();
    EXPECT_EQ(driver->Counts.Rollbacks, 3);
    EXPECT_EQ(CurrentTick(), 101);
}

// A state far behind the counter costs no more than a second of simulation in one frame:
// beyond that it is restored and the clock jump follows, with a line in the log.
TEST_F(DriverTest, AStateFarBehindIsRestoredWithoutSimulatingAgain) {
    const struct {
        std::int32_t behind;
        std::int64_t resimulated;
        std::int64_t jumps;
    } cases[] = {{60, 60, 0}, {61, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behind);
        LogRecorder log;
        StraightRun server(*battle, inputs);
        Start();
        PlayTo(200);
        const std::int32_t tick = 200 - c.behind;
        connection->Deliver(server.At(tick), inputs.RivalFrom(tick + 1, 200));
        driver->Next();
        EXPECT_EQ(CurrentTick(), 200);
        EXPECT_EQ(driver->Counts.ResimulatedTicks, c.resimulated);
        EXPECT_EQ(driver->Counts.ClockJumps, c.jumps);
        EXPECT_EQ(driver->game->State(), c.jumps == 0 ? server.At(200) : server.At(tick));
        EXPECT_EQ(log.Containing("ticks behind: restored without simulating again").size(),
                  static_cast<std::size_t>(c.jumps));
    }
}

// A state the world refuses is logged and changes nothing.
TEST_F(DriverTest, AStateTheWorldRefusesChangesNothing) {
    LogRecorder log;
    StraightRun server(*battle, inputs);
    Start();
    PlayTo(50);
    const GameState before = driver->game->State();
    GameState refused = server.At(45);
    refused.Tick = (1 << 29) + 1;
    connection->Deliver(refused, inputs.RivalFrom(46, 53));
    driver->Next();
    EXPECT_EQ(CurrentTick(), 50);
    EXPECT_EQ(driver->Counts.Rollbacks, 0);
    EXPECT_EQ(driver->Counts.RefusedStates, 1);
    EXPECT_EQ(driver->game->State(), before);
    EXPECT_TRUE(driver->rivalInputs.empty());
    EXPECT_EQ(log.Containing("is refused: Restore tick out of range").size(), 1u);
}

// After a state with the ended flag, every frame says goodbye.
TEST_F(DriverTest, AnEndedStateMakesEveryLaterFrameDisconnect) {
    StraightRun server(*battle, inputs);
    Start();
    PlayTo(30);
    EXPECT_EQ(connection->Disconnects, 0);
    GameState ended = server.At(29);
    ended.Ended = true;
    connection->Deliver(ended);
    for (std::int32_t tick = 31; tick <= 35; ++tick) {
        FrameAt(tick);
        EXPECT_TRUE(driver->RecievedEndFromServer);
        EXPECT_EQ(connection->Disconnects, tick - 30);
    }
    // The world is still stepped.
    EXPECT_EQ(CurrentTick(), 35);
}

// The clock jumps back; the ticks after it are stamped again, and each new input takes the
// place of the one stamped for its tick before.
TEST_F(DriverTest, AnInputStampedAgainAfterTheClockWentBackReplacesTheOld) {
    float generation = 0.25f;
    Start([&](std::int32_t) {
        GameInput made;
        made.Present = true;
        made.Axis2D = {generation, 1.0f};
        return made;
    });
    PlayTo(120);
    FrameAt(100);
    ASSERT_EQ(CurrentTick(), 100);
    generation = 0.75f;
    PlayTo(110);
    for (std::int32_t tick = 5; tick <= 114; ++tick) {
        SCOPED_TRACE(tick);
        const auto count = std::count_if(driver->pendingInputs.begin(), driver->pendingInputs.end(),
                                         [&](const GameInput& held) { return held.Tick == tick; });
        EXPECT_EQ(count, 1);
    }
    const auto at105 = std::find_if(driver->pendingInputs.begin(), driver->pendingInputs.end(),
                                    [](const GameInput& held) { return held.Tick == 105; });
    ASSERT_NE(at105, driver->pendingInputs.end());
    EXPECT_EQ(at105->Axis2D.x, 0.75f);
    // The fighter steered by the new one.
    clock.Set(start + TickStart(111));
    driver->Next();
    EXPECT_EQ(driver->LocalPlayer().InputAxis2D.x, 0.75f);
}

// The rival's inputs are looked up by their exact tick; only present ones are kept, and none
// older than the tick before the counter.
TEST_F(DriverTest, RivalInputsAreTakenAtTheirExactTick) {
    Start();
    PlayTo(50);
    GameInput at52;
    at52.Tick = 52;
    at52.Present = true;
    at52.Axis2D = {0.0f, 1.0f};
    GameInput absent = at52;
    absent.Tick = 53;
    absent.Present = false;
    GameInput stale = at52;
    stale.Tick = 48;
    driver->AddRivalInput(at52);
    driver->AddRivalInput(absent);
    driver->AddRivalInput(stale);
    EXPECT_EQ(TicksOf(driver->rivalInputs), std::vector<std::int32_t>{52});
    FrameAt(51);
    EXPECT_FALSE(driver->RemotePlayer().Input.Present);
    FrameAt(52);
    EXPECT_TRUE(driver->RemotePlayer().Input.Present);
    EXPECT_EQ(driver->RemotePlayer().Input.Axis2D, Vector2(0.0f, 1.0f));
    FrameAt(53);
    EXPECT_FALSE(driver->RemotePlayer().Input.Present);
}

// Each recorded frame: the world as the frame found it, the clock, and the logs of the input
// source and the scene loader, which it empties.
TEST_F(DriverTest, RecordsEachFrameAsItFoundIt) {
    StraightRun server(*battle, inputs);
    Start(false, 2);
    std::vector<std::string> sceneLog{"Finished loading scene Arena"};
    driver->SceneLoaderLog = &sceneLog;
    PlayTo(40);
    driver->ShouldSaveReplay = true;
    const GameState before = driver->game->State();
    input.AddLogLine("Past Tick 40");
    connection->Deliver(server.At(38), inputs.RivalFrom(39, 46), start + 600);
    FrameAt(42);

    ASSERT_EQ(driver->Replay.List.size(), 1u);
    const Gameplay::ReplaySnapshot& frame = driver->Replay.List[0];
    EXPECT_EQ(frame.GameState, before);
    EXPECT_EQ(frame.CurrentTick, 40);
    EXPECT_EQ(frame.Time, TickStart(42));
    EXPECT_EQ(frame.RunningTime, static_cast<float>(TickStart(42)) / 1000.0f);
    EXPECT_EQ(frame.ExpectedTickOnEnd, 42);
    EXPECT_FALSE(frame.Reliable);
    EXPECT_EQ(frame.InputLag, 2);
    EXPECT_EQ(frame.Log, (std::vector<std::string>{"Past Tick 40", "Finished loading scene Arena"}));
    EXPECT_TRUE(sceneLog.empty());
    EXPECT_TRUE(input.GetLog().empty());
    ASSERT_EQ(frame.NetworkSnapshots.size(), 1u);
    EXPECT_EQ(frame.NetworkSnapshots[0].ReceviedTime, 600);
    EXPECT_EQ(driver->Replay.BattleData, battle);
    EXPECT_EQ(driver->Replay.MyId, LocalId);

    // Playing a replay records nothing.
    driver->PlayingReplay = true;
    FrameAt(43);
    EXPECT_EQ(driver->Replay.List.size(), 1u);
}

TEST_F(DriverTest, StartsOnlyOnceTheStartHasBeenHandled) {
    driver = std::make_unique<ClientGame>(NoServer(), LocalId, "session", nullptr, nullptr, queue);
    EXPECT_FALSE(driver->AboutToStart());
    EXPECT_FALSE(driver->Started());
    driver->Setup(battle);
    int ready = 0;
    driver->OnServerGameReady = [&](Player& local, Player& remote) {
        EXPECT_EQ(local.Id, LocalId);
        EXPECT_TRUE(remote.Remote);
        EXPECT_FALSE(driver->Started());
        ++ready;
    };
    const std::int64_t startTime = clock.time() + 5000;
    driver->ServerGameReady(startTime, Game(*battle).State());
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(driver->ReadyReceived, clock.time());
    const struct {
        std::int64_t fromStart;
        bool aboutToStart;
        bool started;
    } cases[] = {{-3000, false, false}, {-2999, true, false}, {0, true, false}, {1, true, true}};
    for (const auto& c : cases) {
        clock.Set(startTime + c.fromStart);
        EXPECT_EQ(driver->AboutToStart(), c.aboutToStart) << c.fromStart;
        EXPECT_EQ(driver->Started(), c.started) << c.fromStart;
    }
    // The match starts once.
    driver->ServerGameReady(startTime + 9000, Game(*battle).State());
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(driver->gameTime->startTime, startTime);
}

// A game start whose state or time no match can begin from ends the match with the reason.
TEST_F(DriverTest, AGameStartTheMatchCannotBeginFromIsReported) {
    struct Case {
        const char* name;
        std::int64_t fromNow;
        bool badState;
        const char* reason;
    };
    const Case cases[] = {{"FarFuture", 25LL * 3600 * 1000, false, "more than a day"},
                          {"FarPast", -25LL * 3600 * 1000, false, "more than a day"},
                          {"BadState", 100, true, "state is refused"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up as an online match is, against a server at a port nothing answers.
        EndPoint silent = NoServer();
        silent.Port = 9;
        ClientGame match(silent, LocalId, "session", nullptr, nullptr, queue);
        match.Setup(battle);
        std::vector<std::string> reasons;
        match.OnConnectionLost = [&](const std::string& reason) { reasons.push_back(reason); };
        GameState state = Game(*battle).State();
        if (c.badState) {
            state.Player1.Position.setX(std::numeric_limits<float>::quiet_NaN());
        }
        match.ServerGameReady(clock.time() + c.fromNow, state);
        EXPECT_FALSE(match.AboutToStart());
        EXPECT_TRUE(match.ConnectionFailed);
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_NE(reasons[0].find(c.reason), std::string::npos) << reasons[0];
    }
}

}  // namespace
