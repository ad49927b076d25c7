// A local battle recorded through the match driver, saved on the job runner, read back from its
// file and played back through the driver comes to the recorded state at the end of every frame,
// against a bot (whose inputs are made 8 ticks ahead) and against the training dummy (which
// rewrites the rival's input inside the tick).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "match/replay/ReplayManager.h"
#include "tests/support/ShippedContent.h"
#include "tools/battle/MatchRun.h"
#include "tools/battle/ReplayRun.h"

using namespace Velmor;
namespace fs = std::filesystem;

namespace {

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

}  // namespace
