#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <memory>

#include "core/gameplay/Frame.h"
#include "core/gameplay/GameInput.h"
#include "records/BattleData.h"
#include "simulation/content/GameDataHolder.h"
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

}  // namespace Velmor::Testing
