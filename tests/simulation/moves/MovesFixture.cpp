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
        battle->GameDataHolder = std::move(content);
    }
    return std::make_unique<Game>(*battle);
}

void Step(Player& player, std::int32_t tick, const GameInput& input) {
    Gameplay::GameTime time;
    time.CurrentTick = tick;
    player.Tick(time, input, Game::RandomTickValues{});
}

void Collide(Game& game) {
    for (Player* p : {game.Player1.get(), game.Player2.get()}) {
        p->lastHit.Reset();
        p->lastHitTaken.Reset();
    }
    game.Player1->UpdateColliders();
    game.Player2->UpdateColliders();
    game.Arena().UpdateSpaces();
    game.Player1->ResolvePhysics();
    game.Player2->ResolvePhysics();
}

void Place(Game& game, const btVector3& p1, const btVector3& p2) {
    game.Player1->Position = p1;
    game.Player2->Position = p2;
    game.Player1->Rotation = game.Player2->Rotation = btQuaternion::getIdentity();
}

}  // namespace Velmor::Testing
