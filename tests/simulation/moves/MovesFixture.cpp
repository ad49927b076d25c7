/*
 * Builds battles for the move tests from the shipped set, or from changed content.
 */
#include "tests/simulation/moves/MovesFixture.h"

#include "simulation/fighter/Player.h"
#include "simulation/world/Arena.h"
#include "tests/simulation/world/BattleFixture.h"

namespace Velmor::Testing {

std::shared_ptr<GameDataHolder> EditableContent() {
    return std::make_shared<GameDataHolder>(*ShippedContent());
}

std::unique_ptr<Game> NewGame(std::shared_ptr<const GameDataHolder> content) {
    auto battle = ShippedBattle();
    if (content) {
        // Must happen before the Game is built, because the Game is constructed from this battle.
        battle->GameDataHolder = std::move(content);
    }
    return std::make_unique<Game>(*battle);
}

}  // namespace Velmor::Testing
