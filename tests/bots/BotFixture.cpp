#include "tests/bots/BotFixture.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "records/JsonNode.h"
#include "simulation/content/FileData.h"
#include "simulation/states/AttackState.h"

namespace Velmor::Testing {

namespace {

std::string Root() {
    const char* source = std::getenv("VELMOR_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/Assets/Multiplayer/Resources/";
}

}  // namespace

std::shared_ptr<const GameDataHolder> BotContent() {
    static const std::shared_ptr<const GameDataHolder> content =
        std::make_shared<const GameDataHolder>(FileData::ReadData(Root()));
    return content;
}

std::shared_ptr<BattleData> BotBattle(std::int32_t lengthInSeconds) {
    const auto document = JsonNode::Parse(FileData::ReadText(Root() + "Battle.json"));
    auto battle = std::make_shared<BattleData>();
    const FillResult filled = RecordFill::Fill(*battle, JsonNode(*document)["result"]);
    if (!filled) {
        throw std::runtime_error("Battle.json: " + filled.Error);
    }
    battle->GameDataHolder = BotContent();
    battle->LengthInSeconds = lengthInSeconds;
    battle->UserData1->Id = 1;
    battle->UserData2->Id = 2;
    return battle;
}

BotWorld::BotWorld() : Battle(BotBattle()), World(std::make_unique<Game>(*Battle)) {}

void BotWorld::SetTick(std::int32_t tick) {
    Clock.CurrentTick = tick;
    P1().Time.CurrentTick = tick;
    P2().Time.CurrentTick = tick;
}

void BotWorld::Place(Player& player, float x, float z, float fx, float fz) {
    player.Position = btVector3(x, 0.0f, z);
    // Yaw about the up axis so that (0, 0, 1) turns into (fx, 0, fz).
    player.Rotation = btQuaternion(btVector3(0.0f, 1.0f, 0.0f), std::atan2(fx, fz));
}

void BotWorld::Enter(Player& player, State& state, std::int32_t elapsed) {
    player.StartState(state);
    state.startTick = player.Time.CurrentTick - elapsed;
    state.originalStartTick = state.startTick;
    state.currentTick = player.Time.CurrentTick;
}

void BotWorld::Attack(Player& player, PlayerAction action, std::int32_t elapsed) {
    player.attackState->PreInitialize(action);
    Enter(player, *player.attackState, elapsed);
}

GameInput Pressed(bool left, bool right, bool ranged, bool hold, PlayerAction move, Vector2 axis) {
    GameInput input;
    input.Present = true;
    input.AttackLeft = left;
    input.AttackRight = right;
    input.AttackRanged = ranged;
    input.Hold = hold;
    input.MoveAction = move;
    input.Axis2D = axis;
    return input;
}

}  // namespace Velmor::Testing
