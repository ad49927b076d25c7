#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <memory>

#include "core/gameplay/GameInput.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/world/Game.h"

namespace Velmor::Testing {

// A copy of the shipped content that a test may change before it builds a battle.
std::shared_ptr<GameDataHolder> EditableContent();

// The shipped battle (Axe with rockets against Chain with grenades), optionally on other content.
std::unique_ptr<Game> NewGame(std::shared_ptr<const GameDataHolder> content = nullptr);

// One fighter's tick outside the world's loop, so the other fighter stays where it is.
void Step(Player& player, std::int32_t tick, const GameInput& input);
// The world's collision phase of a tick: hits and push-out from the current placements.
void Collide(Game& game);
// Both fighters placed, facing +Z.
void Place(Game& game, const btVector3& p1, const btVector3& p2);

}  // namespace Velmor::Testing
