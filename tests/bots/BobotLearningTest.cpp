/*
 * Plays a scripted 200-tick battle through a real Game and checks what the bot learns from its
 * recording. Recorded() pairs each tick's input with the state it was given in, and
 * Bobot::ReadReplay cuts that stream into entries of a decision, a state record and an input
 * sequence. The tests then check the shape and order of those entries, their addition to a bot's
 * own list, and their trip through ProfileWriter and ContentReader.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "bots/BattleRecording.h"
#include "bots/Bobot.h"
#include "core/gameplay/Frame.h"
#include "simulation/contentfiles/ContentReader.h"
#include "simulation/contentfiles/ProfileWriter.h"
#include "tests/bots/BotFixture.h"

namespace Velmor::Ai {
namespace {

// A short battle where the first fighter stands, walks in, attacks and walks a few steps.
BattleRecording Recorded() {
    BattleRecording recording;
    const std::shared_ptr<BattleData> battle = Testing::ShippedBattle();
    recording.BattleData = battle;
    Game game(*battle);
    // The snapshot is taken before game.Tick, so the one for tick t holds the state the input for
    // t met, not its result. Stepping first would pair each input with a state it had already
    // changed.
    for (std::int32_t tick = 1; tick <= 200; ++tick) {
        GameInput input;
        input.Present = true;
        input.Tick = tick;
        if (tick > 20 && tick <= 90) {
            input.Axis2D = {0.0f, 1.0f};
        } else if (tick == 100) {
            input.AttackLeft = true;
        } else if (tick > 160 && tick <= 163) {
            input.Axis2D = {1.0f, 0.0f};
        }
        RecordedSnapshot snapshot;
        snapshot.RunningTime = Gameplay::GameTime::TickTime(tick);
        snapshot.CurrentTick = tick;
        snapshot.GameState = game.State();
        snapshot.LocalInputs.push_back(input);
        recording.Snapshots.push_back(snapshot);
        Gameplay::Frame frame;
        frame.Time.CurrentTick = tick;
        frame.P1Input = input;
        GameInput idle;
        idle.Present = true;
        idle.Tick = tick;
        frame.P2Input = idle;
        game.Tick(frame);
    }
    return recording;
}

TEST(BobotLearning, CutsDecisionsAndDropsWhatTaughtNothing) {
    const std::vector<StateAndAction> entries = Bobot::ReadReplay(Recorded());
    ASSERT_FALSE(entries.empty());
    bool attackKept = false;
    // Starts below zero so that a first entry starting at tick 0 would pass too. Each later entry
    // must start after the last input of the one before, so entries are in order and share no
    // tick.
    std::int32_t lastTick = -1;
    for (const StateAndAction& entry : entries) {
        EXPECT_NE(std::find(Bobot::DecisionStates.begin(), Bobot::DecisionStates.end(), entry.Decision),
                  Bobot::DecisionStates.end());
        EXPECT_EQ(entry.StateRecord.MyState, entry.Decision);
        ASSERT_FALSE(entry.Action.Inputs.empty());
        // The inputs start at the cut and follow tick by tick.
        EXPECT_EQ(entry.Action.Inputs.front().Tick, entry.Action.StartTick);
        EXPECT_GT(entry.Action.StartTick, lastTick);
        lastTick = entry.Action.Inputs.back().Tick;
        // counted equals moves only when the entry has no light attack. The three-tick walk would
        // give 3 and 3 and fail the check below, while a walk of 70 ticks passes it.
        std::size_t counted = 0;
        std::size_t moves = 0;
        for (const GameInput& input : entry.Action.Inputs) {
            attackKept |= input.AttackLeft;
            if (!input.IsEmpty()) {
                ++counted;
                moves += input.AttackLeft ? 0 : 1;
            }
        }
        EXPECT_GT(counted, 0u);
        // A short walk alone is not worth a decision.
        EXPECT_FALSE(counted == moves && counted <= 5);
    }
    EXPECT_TRUE(attackKept);
    // The three-step walk at the end was cut and dropped.
    for (const StateAndAction& entry : entries) {
        // Only ticks 161 to 163 press sideways.
        for (const GameInput& input : entry.Action.Inputs) {
            EXPECT_FALSE(input.Axis2D.x != 0.0f && entry.Action.StartTick > 150) << input.Tick;
        }
    }
}

TEST(BobotLearning, AddReplayExtendsACopyOfTheSharedProfile) {
    Testing::BotWorld world;
    Bobot bot(world.P1());
    const std::vector<StateAndAction> shared(2);
    bot.SetPossibleActions(shared);
    bot.AddReplay(Recorded());
    EXPECT_EQ(shared.size(), 2u);
    EXPECT_GT(bot.PossibleActions().size(), 2u);
}

TEST(BobotLearning, WrittenProfileReadsBackTheSame) {
    const std::vector<StateAndAction> entries = Bobot::ReadReplay(Recorded());
    // The sizes are asserted first because the loop uses one index for both lists.
    const std::vector<StateAndAction> read =
        ContentReader::ReadBobot(ProfileWriter::Write(entries), "test.json");
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const StateRecord& a = read[i].StateRecord;
        const StateRecord& b = entries[i].StateRecord;
        EXPECT_EQ(read[i].Decision, entries[i].Decision);
        EXPECT_EQ(read[i].Action.StartTick, entries[i].Action.StartTick);
        EXPECT_EQ(read[i].Action.Inputs, entries[i].Action.Inputs);
        EXPECT_EQ(a.RelativePosition, b.RelativePosition);
        EXPECT_EQ(a.FloorRelativeAngle, b.FloorRelativeAngle);
        EXPECT_EQ(a.OtherStateTick, b.OtherStateTick);
        EXPECT_EQ(a.MyPlayerAction, b.MyPlayerAction);
        // Scoring both records against b also covers scored fields that are not compared singly
        // above. The equality is exact, so floats must survive the text form unchanged.
        EXPECT_EQ(Bobot::recordPairScore(a, b), Bobot::recordPairScore(b, b));
    }
}

TEST(BobotLearning, NothingToLearnFromAnEmptyRecording) {
    // Two ways to be empty: first no battle data at all, then battle data without a snapshot.
    BattleRecording empty;
    EXPECT_TRUE(Bobot::ReadReplay(empty).empty());
    empty.BattleData = Testing::ShippedBattle();
    EXPECT_TRUE(Bobot::ReadReplay(empty).empty());
}

}  // namespace
}  // namespace Velmor::Ai
