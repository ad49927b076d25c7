#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gameplay/Frame.h"
#include "core/gameplay/GameInput.h"
#include "records/BattleData.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/world/Game.h"

namespace Velmor::Testing {

// The shipped content, read once per test process and shared as every battle shares it.
std::shared_ptr<const GameDataHolder> ShippedContent();

// The shipped battle reply (Axe against Chain) with the shipped content, fighter ids 1 and 2.
std::unique_ptr<BattleData> ShippedBattle(std::int32_t lengthInSeconds = 63);

Gameplay::Frame FrameAt(std::int32_t tick, GameInput p1, GameInput p2);
GameInput Stick(float x, float y);
GameInput Idle();

// One fighter's tick outside the world's loop, so the other fighter stays where it is.
void Step(Player& player, std::int32_t tick, const GameInput& input);
// The world's collision phase of a tick: hits and push-out from the current placements.
void Collide(Game& game);
// Both fighters placed, facing +Z.
void Place(Game& game, const btVector3& p1, const btVector3& p2);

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
