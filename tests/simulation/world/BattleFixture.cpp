#include "tests/simulation/world/BattleFixture.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "records/JsonNode.h"
#include "simulation/content/FileData.h"
#include "simulation/fighter/Player.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/world/Arena.h"

namespace Velmor::Testing {

namespace {

std::string ShippedRoot() {
    const char* source = std::getenv("VELMOR_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/Assets/Multiplayer/Resources/";
}

}  // namespace

std::shared_ptr<const GameDataHolder> ShippedContent() {
    static const std::shared_ptr<const GameDataHolder> content =
        std::make_shared<const GameDataHolder>(FileData::ReadData(ShippedRoot()));
    return content;
}

std::unique_ptr<BattleData> ShippedBattle(std::int32_t lengthInSeconds) {
    const auto document = JsonNode::Parse(FileData::ReadText(ShippedRoot() + "Battle.json"));
    auto battle = std::make_unique<BattleData>();
    const FillResult filled = RecordFill::Fill(*battle, JsonNode(*document)["result"]);
    if (!filled) {
        throw std::runtime_error("Battle.json: " + filled.Error);
    }
    battle->GameDataHolder = ShippedContent();
    battle->LengthInSeconds = lengthInSeconds;
    battle->UserData1->Id = 1;
    battle->UserData2->Id = 2;
    return battle;
}

Gameplay::Frame FrameAt(std::int32_t tick, GameInput p1, GameInput p2) {
    Gameplay::Frame frame;
    frame.Time.CurrentTick = tick;
    p1.Tick = p2.Tick = tick;
    frame.P1Input = p1;
    frame.P2Input = p2;
    return frame;
}

GameInput Stick(float x, float y) {
    GameInput input;
    input.Present = true;
    input.Axis2D = {x, y};
    return input;
}

GameInput Idle() {
    GameInput input;
    input.Present = true;
    return input;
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

RecordedBattle::RecordedBattle(Simulation::InputScript player1, Simulation::InputScript player2,
                               std::int32_t seconds, std::int32_t ticksAfterEnd)
    : Battle(ShippedBattle(seconds)), World(std::make_unique<Game>(*Battle)) {
    std::vector<std::uint8_t> buffer(Simulation::HeadlessBattle::StateBufferSize);
    for (std::int32_t tick = 1; tick <= seconds * 60 + ticksAfterEnd; ++tick) {
        Gameplay::Frame& frame = Frames.emplace_back();
        frame.Time.CurrentTick = tick;
        frame.P1Input = player1.Next(tick);
        frame.P2Input = player2.Next(tick);
        World->Tick(frame);
        States.push_back(World->State());
        const auto written = Simulation::HeadlessBattle::Write(States.back(), buffer);
        Bytes.emplace_back(written.begin(), written.end());
    }
}

}  // namespace Velmor::Testing
