#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gameplay/Frame.h"
#include "records/BattleData.h"
#include "simulation/snapshots/GameState.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/world/Game.h"

namespace Velmor::Testing {

// The shipped battle played straight from tick 1 with two input scripts, on past its end by
// `ticksAfterEnd` so the end states are in it too; every tick's frame, state and state bytes kept.
struct RecordedBattle {
    RecordedBattle(Simulation::InputScript player1, Simulation::InputScript player2, std::int32_t seconds,
                   std::int32_t ticksAfterEnd = 150);

    // The lists' index of a tick.
    static std::size_t At(std::int32_t tick) { return static_cast<std::size_t>(tick - 1); }
    std::int32_t LastTick() const { return static_cast<std::int32_t>(Frames.size()); }

    std::unique_ptr<BattleData> Battle;
    std::unique_ptr<Game> World;
    std::vector<Gameplay::Frame> Frames;
    std::vector<GameState> States;
    std::vector<std::vector<std::uint8_t>> Bytes;
};

}  // namespace Velmor::Testing
