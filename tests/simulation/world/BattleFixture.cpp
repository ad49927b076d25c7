/*
 * Builds inputs and frames for driving a battle by hand, and runs parts of a world tick separately
 * so that a test can look at the state between them.
 */
#include "tests/simulation/world/BattleFixture.h"

#include "simulation/fighter/Player.h"
#include "simulation/world/Arena.h"

namespace Velmor::Testing {

Gameplay::Frame FrameAt(std::int32_t tick, GameInput p1, GameInput p2) {
    Gameplay::Frame frame;
    frame.Time.CurrentTick = tick;
    // Both inputs carry the frame's tick, whatever the caller had set in them.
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
        // Old records go first, so a valid hit seen after Collide comes from this pass.
        p->lastHit.Reset();
        p->lastHitTaken.Reset();
    }
    game.Player1->UpdateColliders();
    game.Player2->UpdateColliders();
    // Both fighters' colliders are updated before the spaces, and the spaces before either fighter
    // resolves its contacts.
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
