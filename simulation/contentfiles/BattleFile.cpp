/*
 * Turns the text of a battle reply into a BattleData: parse, fill the record from the "result"
 * node, then check that both players are there. Each of these steps reports failure as a
 * ContentError that starts with the file name.
 */
#include "simulation/contentfiles/BattleFile.h"

#include "records/BattleData.h"
#include "records/JsonNode.h"
#include "records/RecordError.h"
#include "simulation/content/ContentError.h"
#include "simulation/contentfiles/FileData.h"

namespace Velmor {

std::unique_ptr<BattleData> BattleFile::Read(const std::string& root) {
    const std::string fileName(FileName);
    return Parse(FileData::ReadText(root + fileName), fileName);
}

std::unique_ptr<BattleData> BattleFile::Parse(std::string_view text, const std::string& fileName) {
    // Declared outside the try block because the fill below still reads from this tree.
    std::shared_ptr<const nlohmann::json> document;
    try {
        document = JsonNode::Parse(text);
    } catch (const RecordError& error) {
        throw ContentError(fileName + ": " + error.what());
    }
    auto battle = std::make_unique<BattleData>();
    const FillResult filled = RecordFill::Fill(*battle, JsonNode(*document)["result"]);
    if (!filled) {
        throw ContentError(fileName + ": " + filled.Error);
    }
    if (battle->UserData1 == nullptr || battle->UserData2 == nullptr) {
        throw ContentError(fileName + ": the battle needs both players");
    }
    // Replaces whatever ids the reply carried, and must follow the null check above.
    battle->UserData1->Id = 1;
    battle->UserData2->Id = 2;
    return battle;
}

}  // namespace Velmor
