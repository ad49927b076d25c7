#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <memory>

#include "core/gameplay/Frame.h"
#include "core/gameplay/GameInput.h"
#include "simulation/world/Game.h"
#include "tests/support/ShippedContent.h"

namespace Velmor::Testing {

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
