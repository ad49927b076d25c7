/*
 * Finds the shipped content on disk and builds battles from it, each a new object that shares one
 * cached content holder.
 */
#include "tests/support/ShippedContent.h"

#include <cstdlib>

#include "simulation/contentfiles/BattleFile.h"
#include "simulation/contentfiles/FileData.h"

namespace Velmor::Testing {

std::filesystem::path SourceRoot() {
    const char* source = std::getenv("VELMOR_SOURCE_DIR");
    // An empty variable counts as unset.
    return source != nullptr && *source != '\0' ? source : VELMOR_BUILT_FROM;
}

std::string ShippedRoot() {
    return SourceRoot().string() + "/Assets/Multiplayer/Resources/";
}

std::shared_ptr<const GameDataHolder> ShippedContent() {
    // A static local is initialized once even when several threads call; if the read throws, the
    // next call tries again.
    static const std::shared_ptr<const GameDataHolder> content =
        std::make_shared<const GameDataHolder>(FileData::ReadData(ShippedRoot()));
    return content;
}

std::unique_ptr<BattleData> ShippedBattle(std::int32_t lengthInSeconds) {
    auto battle = BattleFile::Read(ShippedRoot());
    battle->GameDataHolder = ShippedContent();
    battle->LengthInSeconds = lengthInSeconds;
    return battle;
}

}  // namespace Velmor::Testing
