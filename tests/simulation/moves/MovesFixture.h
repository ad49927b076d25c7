#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <memory>

#include "core/gameplay/GameInput.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/world/Game.h"
#include "tests/simulation/world/BattleFixture.h"

namespace Velmor::Testing {

// A copy of the shipped content that a test may change before it builds a battle.
std::shared_ptr<GameDataHolder> EditableContent();

// The shipped battle (Axe with rockets against Chain with grenades), optionally on other content.
std::unique_ptr<Game> NewGame(std::shared_ptr<const GameDataHolder> content = nullptr);

}  // namespace Velmor::Testing
