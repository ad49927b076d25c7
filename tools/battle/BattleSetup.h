#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "records/BattleData.h"

namespace Velmor::Tools {

// The developer battle: both players of the content folder's Battle.json (ids 1 and 2) with the
// shipped content, the given length and seed. Throws std::runtime_error naming what is wrong.
std::unique_ptr<BattleData> LoadBattle(const std::string& resourcesRoot, std::int32_t seconds,
                                       std::int32_t seed);

}  // namespace Velmor::Tools
