#pragma once

#include <cstdint>
#include <memory>

#include "records/BattleData.h"

namespace Velmor::Bench {

// The shipped battle reply (fighter ids 1 and 2) with the shipped content, read once.
std::unique_ptr<BattleData> ShippedBattle(std::int32_t lengthInSeconds = 60);

}  // namespace Velmor::Bench
