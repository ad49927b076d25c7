#pragma once

#include <memory>

#include "core/gameplay/Frame.h"
#include "core/gameplay/GameInput.h"
#include "records/BattleData.h"
#include "simulation/content/GameDataHolder.h"

namespace Velmor::Testing {

// The shipped content, read once per test process and shared as every battle shares it.
std::shared_ptr<const GameDataHolder> ShippedContent();

// The shipped battle reply (Axe against Chain) with the shipped content, fighter ids 1 and 2.
std::unique_ptr<BattleData> ShippedBattle(std::int32_t lengthInSeconds = 63);

Gameplay::Frame FrameAt(std::int32_t tick, GameInput p1, GameInput p2);
GameInput Stick(float x, float y);
GameInput Idle();

}  // namespace Velmor::Testing
