#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "simulation/snapshots/GameState.h"
#include "simulation/synctest/InputScript.h"

namespace Velmor {
class BattleData;
class Game;
}  // namespace Velmor

namespace Velmor::Simulation {

struct BattleResult {
    // 1 or 2; 0 when both fell on the same tick.
    std::int32_t Winner = 0;
    // The last simulated tick.
    std::int32_t Ticks = 0;
    float Health1 = 0.0f;
    float Health2 = 0.0f;
    // Of the final state's binary form.
    std::uint64_t Hash = 0;
};

// A whole battle without presentation: a world stepped from tick 1 with two input scripts
// until it ends.
class HeadlessBattle {
public:
    static constexpr std::int32_t FirstTick = 1;
    // Room for any state's binary form (two fighters with full projectile pools).
    static constexpr std::size_t StateBufferSize = 4096;

    HeadlessBattle(const BattleData& battleData, InputScript player1, InputScript player2);
    ~HeadlessBattle();

    // Steps until the world has ended or `maxTicks` ticks have run.
    BattleResult Run(std::int32_t maxTicks);

    // The winner as the world's end leaves it: the one standing, else (time out) the healthier,
    // a tie going against player 1 as the world's own time-out rule does.
    static BattleResult Result(const Game& game);
    // The state's binary form into `buffer`; returns the bytes used.
    static std::span<const std::uint8_t> Write(const GameState& state, std::span<std::uint8_t> buffer);
    // FNV-1a, 64 bits.
    static std::uint64_t Hash(std::span<const std::uint8_t> bytes);
    // A readable dump of the state, one field per line.
    static std::string Describe(const GameState& state);
    // The lines of two states' dumps that differ, "Player1.Position (1, 0, 2)  /  (1, 0, 2.5)".
    static std::string Differences(const GameState& a, const GameState& b);

    Game& World() { return *game; }

private:
    std::unique_ptr<Game> game;
    InputScript player1;
    InputScript player2;
};

}  // namespace Velmor::Simulation
