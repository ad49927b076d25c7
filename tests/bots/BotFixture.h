#pragma once

#include <memory>

#include "core/gameplay/GameInput.h"
#include "records/BattleData.h"
#include "simulation/fighter/Player.h"
#include "simulation/world/Game.h"
#include "tests/support/ShippedContent.h"

namespace Velmor::Testing {

// A world, of the shipped battle, whose fighters the tests place and put into states by hand.
struct BotWorld {
    BotWorld();

    std::shared_ptr<BattleData> Battle;
    std::unique_ptr<Game> World;
    Gameplay::GameTime Clock;
    Player& P1() const { return *World->Player1; }
    Player& P2() const { return *World->Player2; }

    // The match clock and both fighters' clocks at `tick`.
    void SetTick(std::int32_t tick);
    // Places a fighter at (x, z) facing towards (fx, fz).
    static void Place(Player& player, float x, float z, float fx, float fz);
    // Starts an attack of `action` on the fighter, `elapsed` ticks ago.
    static void Attack(Player& player, PlayerAction action, std::int32_t elapsed);
    static void Enter(Player& player, State& state, std::int32_t elapsed = 0);
};

GameInput Pressed(bool left, bool right, bool ranged, bool hold, PlayerAction move, Vector2 axis);

}  // namespace Velmor::Testing
