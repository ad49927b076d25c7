/*
 * Copies four fields of each replay frame, in frame order, beside the battle record, leaving
 * behind the received states, tick gap, reliability and input lag.
 */
#include "match/replay/LearningRecording.h"

namespace Velmor::Gameplay {

Ai::BattleRecording LearningRecording(const Replay& replay) {
    Ai::BattleRecording recording;
    recording.BattleData = replay.BattleData;
    recording.Snapshots.reserve(replay.List.size());
    for (const ReplaySnapshot& frame : replay.List) {
        recording.Snapshots.push_back(
            {frame.RunningTime, frame.CurrentTick, frame.GameState, frame.LocalInputs});
    }
    return recording;
}

}  // namespace Velmor::Gameplay
