#include "tools/battle/BattleSetup.h"

#include <stdexcept>

#include "records/JsonNode.h"
#include "simulation/content/FileData.h"
#include "simulation/content/GameDataHolder.h"

namespace Velmor::Tools {

std::unique_ptr<BattleData> LoadBattle(const std::string& root, std::int32_t seconds, std::int32_t seed) {
    auto content = std::make_shared<const GameDataHolder>(FileData::ReadData(root));
    const auto document = JsonNode::Parse(FileData::ReadText(root + "Battle.json"));
    auto battle = std::make_unique<BattleData>();
    const FillResult filled = RecordFill::Fill(*battle, JsonNode(*document)["result"]);
    if (!filled) {
        throw std::runtime_error("Battle.json: " + filled.Error);
    }
    if (battle->UserData1 == nullptr || battle->UserData2 == nullptr) {
        throw std::runtime_error("Battle.json: the battle needs both players");
    }
    battle->GameDataHolder = std::move(content);
    battle->LengthInSeconds = seconds;
    battle->Seed = seed;
    battle->UserData1->Id = 1;
    battle->UserData2->Id = 2;
    return battle;
}

}  // namespace Velmor::Tools
