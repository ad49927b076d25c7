#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "records/BattleData.h"
#include "simulation/content/GameDataHolder.h"

namespace Velmor::Testing {

// The content folder that ships with the sources (ends with a '/'). VELMOR_SOURCE_DIR, when
// set, points at another checkout.
std::string ShippedRoot();

// The shipped content, read once per process and shared as every battle shares it.
std::shared_ptr<const GameDataHolder> ShippedContent();

// The shipped battle reply (Axe against Chain) with the shipped content, fighter ids 1 and 2.
std::unique_ptr<BattleData> ShippedBattle(std::int32_t lengthInSeconds = 63);

}  // namespace Velmor::Testing
