/*
 * Builds a world from the shipped battle and puts its fighters by hand into the place, state and
 * moment a bot test needs. The tick has to be set before a state or attack is entered, because the
 * start of the state is counted back from the fighter's own clock.
 */
#include "tests/bots/BotFixture.h"

#include <cmath>

#include "simulation/states/AttackState.h"

namespace Velmor::Testing {

BotWorld::BotWorld() : Battle(ShippedBattle()), World(std::make_unique<Game>(*Battle)) {}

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
    // Written after StartState so that these values replace whatever it stored; with the clock at
    // 400 and elapsed 10, the state began at 390.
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
