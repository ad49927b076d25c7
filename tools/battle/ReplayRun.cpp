/*
 * Plays recorded matches back through the match driver to check that they still come out the same,
 * and cuts bot profile entries from a folder of recordings. Playback first starts the driver like
 * a serverless battle, then replaces its connection, clock and input source with ones fed from the
 * recording. Each frame is loaded into those three before the driver steps, and the resulting
 * world is compared with the start of the next frame. Learning only loads, validates and cuts the
 * files, without running a driver.
 */
#include "tools/battle/ReplayRun.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "bots/Bobot.h"
#include "core/gameplay/Clock.h"
#include "engine/MainThreadQueue.h"
#include "match/connection/EndPoint.h"
#include "match/driver/ClientGame.h"
#include "match/replay/LearningRecording.h"
#include "match/replay/ReplayConnection.h"
#include "match/replay/ReplayFile.h"
#include "match/replay/ReplayFolder.h"
#include "match/replay/ReplayInputManager.h"
#include "match/replay/ReplayManager.h"
#include "records/BattleData.h"
#include "simulation/content/ContentValidator.h"
#include "simulation/world/Game.h"
#include "tools/battle/MatchRun.h"

namespace Velmor::Tools {

namespace {

using Gameplay::ClientGame;

std::vector<std::string> Lines(const GameState& state) {
    std::vector<std::string> lines;
    std::istringstream in(Simulation::HeadlessBattle::Describe(state));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The first field the two states hold apart: "recorded X / played Y".
std::string FirstDifference(const GameState& recorded, const GameState& played) {
    const std::vector<std::string> a = Lines(recorded);
    const std::vector<std::string> b = Lines(played);
    // Runs to the longer of the two lists, so a line that only one state has is reported against
    // "(nothing)". The result is empty when the descriptions match line for line.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "(nothing)";
        const std::string y = i < b.size() ? b[i] : "(nothing)";
        if (x != y) {
            return "recorded " + x + " / played " + y;
        }
    }
    return "";
}

}  // namespace

PlaybackReport PlayBack(const Gameplay::Replay& replay) {
    // Frame 0 is read unconditionally below, so an empty list has to be refused here.
    if (replay.BattleData == nullptr || replay.List.empty()) {
        throw std::invalid_argument("the replay holds no battle record or no frame");
    }
    Engine::MainThreadQueue queue;
    ClientGame driver(NoServer(), replay.MyId, std::nullopt, nullptr, nullptr, queue);
    auto connection = std::make_shared<Gameplay::ReplayConnection<GameInput, GameState>>();
    Networking::ReplayClock clock;
    Gameplay::ReplayInputManager input;
    driver.Setup(replay.BattleData);
    // Started as a battle without a server starts, then switched over to the recording.
    driver.ServerGameReady(Networking::Clock::Time(), Game(*replay.BattleData).State());
    // The driver's first connection is shut down before its pointer is replaced by the
    // recording's.
    driver.Connection->Destroy();
    driver.Connection = connection;
    driver.gameTime->clock = &clock;
    driver.IInputManager = &input;
    driver.PlayingReplay = true;
    driver.ShouldSaveReplay = false;
    // With the start at zero the clock reads the recorded running time directly: 3.5 s becomes
    // 3500 ms.
    driver.gameTime->startTime = 0;

    const auto setTickAndTime = [&](const Gameplay::ReplaySnapshot& frame, std::size_t index) {
        const double milliseconds = static_cast<double>(frame.RunningTime) * 1000.0;
        // An hour either side of the start is more than any battle runs.
        if (!(std::fabs(milliseconds) <= 3.6e6)) {
            throw std::invalid_argument("frame " + std::to_string(index) + "'s running time is out of range");
        }
        // The driver moves each local input's tick by the lag: an hour of ticks bounds that sum too.
        if (std::abs(static_cast<std::int64_t>(frame.InputLag)) > 3600 * 60) {
            throw std::invalid_argument("frame " + std::to_string(index) + "'s input lag is out of range");
        }
        driver.gameTime->CurrentTick = frame.CurrentTick;
        clock._time = std::llround(milliseconds) + driver.gameTime->startTime;
    };
    // Tick and clock are set first because the world takes its state together with the driver's
    // game time.
    setTickAndTime(replay.List[0], 0);
    driver.game->SyncState(replay.List[0].GameState, *driver.gameTime);

    PlaybackReport report;
    for (std::size_t i = 0; i < replay.List.size(); ++i) {
        const Gameplay::ReplaySnapshot& frame = replay.List[i];
        setTickAndTime(frame, i);
        // States, inputs and queued work must all be in place before the driver steps, as Next
        // consumes them for this frame.
        connection->ReceiveStatePacket(frame.NetworkSnapshots);
        input.Setup(frame.Reliable, frame.InputLag, frame.LocalInputs);
        queue.Drain();
        driver.Next();
        ++report.Frames;
        // The last frame is played but has no successor to compare with, so three frames give two
        // comparisons.
        if (i + 1 == replay.List.size()) {
            break;
        }
        const GameState recorded = replay.List[i + 1].GameState.AsSent();
        const GameState played = driver.game->State().AsSent();
        ++report.Compared;
        if (!(played == recorded)) {
            // The old count is tested before the increment takes effect, so only the first
            // mismatch fills in the details; later ones just add to the total.
            if (report.Differing++ == 0) {
                report.FirstDiffering = static_cast<std::int64_t>(i);
                report.FirstDifferingTick = driver.gameTime->CurrentTick;
                report.Difference = FirstDifference(recorded, played);
            }
        }
    }
    report.Result = Simulation::HeadlessBattle::Result(*driver.game);
    return report;
}

std::vector<Ai::StateAndAction> LearnFromReplays(const std::filesystem::path& folder,
                                                 const std::shared_ptr<const GameDataHolder>& content,
                                                 std::size_t& files) {
    std::vector<std::filesystem::path> listed = Gameplay::ReplayFolder(folder).List();
    std::vector<Ai::StateAndAction> profile;
    // Reset here and raised only after a file has been fully used, so if one throws, the count
    // tells how many succeeded before it.
    files = 0;
    // The listing is walked from its back to give the oldest-first order, and entries keep that
    // order in the profile.
    for (auto file = listed.rbegin(); file != listed.rend(); ++file) {
        const Gameplay::Replay replay = Gameplay::ReplayManager::LoadReplay(*file, content);
        if (replay.BattleData == nullptr) {
            throw Gameplay::ReplayFileError(file->string() + ": the replay holds no battle record");
        }
        // The record is checked against the content before anything is cut from the replay, so a
        // file that does not fit it stops the run with its name in the error.
        ContentValidator::ValidateBattleReply(*content, *replay.BattleData, file->string());
        const std::vector<Ai::StateAndAction> cut =
            Ai::Bobot::ReadReplay(Gameplay::LearningRecording(replay));
        profile.insert(profile.end(), cut.begin(), cut.end());
        ++files;
    }
    return profile;
}

}  // namespace Velmor::Tools
