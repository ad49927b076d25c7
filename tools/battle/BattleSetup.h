#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "records/BattleData.h"
#include "simulation/content/GameDataHolder.h"

namespace Velmor::Tools {

// A content folder's content, checked by the validator as the app loads it. Throws naming what is
// wrong.
std::shared_ptr<const GameDataHolder> LoadContent(const std::string& resourcesRoot);

// The developer battle of a content folder (its Battle.json, fighter ids 1 and 2) with that
// folder's content, the given length and seed. The content and the battle go through the
// validator as the app loads them: what it rejects is never played. Throws naming what is wrong.
std::unique_ptr<BattleData> LoadBattle(const std::string& resourcesRoot, std::int32_t seconds,
                                       std::int32_t seed);

}  // namespace Velmor::Tools
