// Local battles recorded through the match driver and saved to files on the job runner, read
// back: played back through the driver, and cut into a bot profile by the learning pass.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "match/replay/ReplayManager.h"
#include "records/BattleData.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/world/Game.h"
#include "tests/support/ShippedContent.h"
#include "tools/battle/BotBattle.h"
#include "tools/battle/MatchRun.h"
#include "tools/battle/ReplayRun.h"

using namespace Velmor;
namespace fs = std::filesystem;

namespace {

// Every frame comes to the recorded state at its end, against a bot (whose inputs are made 8
// ticks ahead) and against the training dummy (which rewrites the rival's input inside the tick).
TEST(ReplayPlayback, ALocalBattleSavedToAFilePlaysBackFrameForFrame) {
    const struct {
        const char* Local;
        const char* Rival;
    } cases[] = {
        {"random", "bot:tavine:0.5"},
        {"bot:none:1", "dummy"},
    };
    const fs::path folder =
        fs::temp_directory_path() / ("velmor-replay-playback-" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Local) + " against " + c.Rival);
        fs::remove_all(folder);
        const std::shared_ptr<const BattleData> battle = Testing::ShippedBattle(12);
        const Tools::MatchReport recorded = Tools::PlayLocal(battle, *Tools::FighterSpec::Parse(c.Local),
                                                             *Tools::FighterSpec::Parse(c.Rival), 17, folder);
        ASSERT_TRUE(recorded.Ended);
        ASSERT_FALSE(recorded.SavedReplay.empty());

        const Gameplay::Replay replay =
            Gameplay::ReplayManager::LoadReplay(recorded.SavedReplay, Testing::ShippedContent());
        ASSERT_EQ(static_cast<std::int64_t>(replay.List.size()), recorded.ReplayFrames);
        std::int64_t rivalInputs = 0;
        for (const Gameplay::ReplaySnapshot& frame : replay.List) {
            ASSERT_EQ(frame.NetworkSnapshots.size(), 1u);
            rivalInputs += static_cast<std::int64_t>(frame.NetworkSnapshots[0].Inputs.size());
        }
        EXPECT_GT(rivalInputs, 100) << "the rival played";

        const Tools::PlaybackReport played = Tools::PlayBack(replay);
        EXPECT_EQ(played.Frames, recorded.ReplayFrames);
        EXPECT_EQ(played.Compared, played.Frames - 1);
        EXPECT_EQ(played.Differing, 0)
            << "first at frame " << played.FirstDiffering << ": " << played.Difference;
        EXPECT_EQ(played.Result.Winner, recorded.Result.Winner);
    }
    fs::remove_all(folder);
}

// A frame read from a file whose clock or lag lies beyond any battle is refused before the driver
// does arithmetic with it; the same frame with sane values plays.
TEST(ReplayPlayback, AFrameWithATimeOrLagOutOfRangeIsRefused) {
    const std::shared_ptr<const BattleData> battle = Testing::ShippedBattle(12);
    const auto oneFrame = [&](float runningTime, std::int32_t inputLag) {
        Gameplay::Replay replay;
        replay.BattleData = battle;
        replay.MyId = 1;
        Gameplay::ReplaySnapshot frame;
        frame.GameState = Game(*battle).State();
        frame.CurrentTick = frame.GameState.Tick;
        frame.RunningTime = runningTime;
        frame.InputLag = inputLag;
        replay.List.push_back(frame);
        return replay;
    };
    EXPECT_EQ(Tools::PlayBack(oneFrame(0.5f, 4)).Frames, 1);
    const struct {
        float RunningTime;
        std::int32_t InputLag;
    } cases[] = {
        {std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-4000.0f, 0},
        {0.5f, std::numeric_limits<std::int32_t>::min()},
        {0.5f, std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.RunningTime) + " s, lag " + std::to_string(c.InputLag));
        EXPECT_THROW(Tools::PlayBack(oneFrame(c.RunningTime, c.InputLag)), std::invalid_argument);
    }
}

// The learning pass reads the files the driver saved: what it cuts is the local fighter's play,
// each entry's inputs due from its start on, and a bot given nothing else but the cut (no
// tactics at difficulty 0) attacks as its teacher did, where a bot without it stands.
TEST(ReplayLearning, ABotCutFromReplayFilesOfLocalBattlesFightsAsItsTeacher) {
    const fs::path folder =
        fs::temp_directory_path() / ("velmor-replay-learning-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const std::shared_ptr<const BattleData> battle = Testing::ShippedBattle(20);
    for (const std::uint64_t seed : {3u, 4u}) {
        const Tools::MatchReport recorded =
            Tools::PlayLocal(battle, *Tools::FighterSpec::Parse("bot:none:1"),
                             *Tools::FighterSpec::Parse("dummy"), seed, folder);
        ASSERT_FALSE(recorded.SavedReplay.empty());
    }
    std::size_t files = 0;
    const std::vector<Ai::StateAndAction> cut =
        Tools::LearnFromReplays(folder, Testing::ShippedContent(), files);
    fs::remove_all(folder);
    EXPECT_EQ(files, 2u);
    ASSERT_FALSE(cut.empty());
    const std::int32_t lastTick = 20 * 60 + 60;
    for (const Ai::StateAndAction& entry : cut) {
        EXPECT_GE(entry.Action.StartTick, 0);
        EXPECT_LE(entry.Action.StartTick, lastTick);
        ASSERT_FALSE(entry.Action.Inputs.empty());
        for (const GameInput& input : entry.Action.Inputs) {
            EXPECT_GT(input.Tick, entry.Action.StartTick) << "an input before its entry's start";
            EXPECT_LE(input.Tick, lastTick);
        }
    }

    auto content = std::make_shared<GameDataHolder>(*Testing::ShippedContent());
    content->Bobots.push_back({"learned", cut});
    const std::unique_ptr<BattleData> taught = Testing::ShippedBattle(20);
    taught->GameDataHolder = content;
    const auto rivalHealth = [&](const char* bot) {
        Tools::BotBattle run(*taught, *Tools::FighterSpec::Parse(bot), *Tools::FighterSpec::Parse("idle"), 9);
        return run.Run(20 * 60 + 1).Health2;
    };
    EXPECT_EQ(rivalHealth("bot:none:0"), rivalHealth("idle"));
    EXPECT_LT(rivalHealth("bot:learned:0"), rivalHealth("bot:none:0")) << "the cut taught no attack";
}

}  // namespace
