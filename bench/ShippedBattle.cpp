/*
 * Builds a fresh battle record from the shipped JSON reply on each call, while the game content it
 * points to is loaded once and shared by all these battles.
 */
#include "bench/ShippedBattle.h"

#include <cstdlib>
#include <string>

#include "records/JsonNode.h"
#include "simulation/content/FileData.h"
#include "simulation/content/GameDataHolder.h"

namespace Velmor::Bench {

std::unique_ptr<BattleData> ShippedBattle(std::int32_t lengthInSeconds) {
    const char* source = std::getenv("VELMOR_SOURCE_DIR");
    const std::string root = std::string(source != nullptr ? source : ".") + "/Assets/Multiplayer/Resources/";
    // Static, so only the first call's root decides the content; Battle.json is read anew each
    // time.
    static const auto content = std::make_shared<const GameDataHolder>(FileData::ReadData(root));
    const auto document = JsonNode::Parse(FileData::ReadText(root + "Battle.json"));
    auto battle = std::make_unique<BattleData>();
    RecordFill::Fill(*battle, JsonNode(*document)["result"]);
    battle->GameDataHolder = content;
    battle->LengthInSeconds = lengthInSeconds;
    battle->UserData1->Id = 1;
    battle->UserData2->Id = 2;
    return battle;
}

}  // namespace Velmor::Bench
