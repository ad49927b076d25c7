/*
 * Loads a content folder and its battle file into battle data that shares ownership of the
 * content, with the caller's length and seed set over whatever the file held.
 */
#include "tools/battle/BattleSetup.h"

#include <string>
#include <utility>

#include "simulation/content/ContentValidator.h"
#include "simulation/contentfiles/BattleFile.h"
#include "simulation/contentfiles/FileData.h"

namespace Velmor::Tools {

std::shared_ptr<const GameDataHolder> LoadContent(const std::string& root) {
    return std::make_shared<const GameDataHolder>(FileData::LoadData(root));
}

std::unique_ptr<BattleData> LoadBattle(const std::string& root, std::int32_t seconds, std::int32_t seed) {
    std::shared_ptr<const GameDataHolder> content = LoadContent(root);
    auto battle = BattleFile::Read(root);
    // Must come before the move below, which leaves the local pointer null.
    ContentValidator::ValidateBattleReply(*content, *battle, std::string(BattleFile::FileName));
    battle->GameDataHolder = std::move(content);
    battle->LengthInSeconds = seconds;
    battle->Seed = seed;
    return battle;
}

}  // namespace Velmor::Tools
