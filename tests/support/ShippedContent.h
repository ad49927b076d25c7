#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "records/BattleData.h"
#include "simulation/content/GameDataHolder.h"

namespace Velmor::Testing {

// The checkout the build was made from; VELMOR_SOURCE_DIR, when set, points at another one.
std::filesystem::path SourceRoot();

// The content folder that ships with the sources (ends with a '/').
std::string ShippedRoot();

// The shipped content, read once per process and shared as every battle shares it.
std::shared_ptr<const GameDataHolder> ShippedContent();

// The shipped battle reply (Axe against Chain) with the shipped content, fighter ids 1 and 2.
std::unique_ptr<BattleData> ShippedBattle(std::int32_t lengthInSeconds = 63);

}  // namespace Velmor::Testing
