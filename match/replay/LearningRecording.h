#pragma once

#include "bots/BattleRecording.h"
#include "match/replay/Replay.h"

namespace Velmor::Gameplay {

// A replay as the bots' learning pass reads it: the battle record and, of every frame, the world
// at its start, its tick and running time and the local inputs of the ticks it ran. The pass
// learns from the battle's first fighter.
Ai::BattleRecording LearningRecording(const Replay& replay);

}  // namespace Velmor::Gameplay
