/*
 * Steps a world from two input scripts and boils its last state down to a winner, health values
 * and a hash. Run feeds the scripts to the world and ends in Result, which serializes the state
 * with Write and passes the bytes to Hash. Describe and Differences turn states into text instead,
 * for reading where two of them part.
 */
#include "simulation/synctest/HeadlessBattle.h"

#include <sstream>
#include <vector>

#include "core/gameplay/Frame.h"
#include "core/serialization/Serializer.h"
#include "simulation/fighter/Player.h"
#include "simulation/snapshots/SnapshotFields.h"
#include "simulation/world/Game.h"

namespace Velmor::Simulation {

HeadlessBattle::HeadlessBattle(const BattleData& battleData, InputScript player1, InputScript player2)
    : game(std::make_unique<Game>(battleData)), player1(std::move(player1)), player2(std::move(player2)) {}

HeadlessBattle::~HeadlessBattle() = default;

BattleResult HeadlessBattle::Run(std::int32_t maxTicks) {
    Gameplay::Frame frame;
    // The end is checked before each tick, so a world that has already ended, or a limit of 0,
    // asks for no input.
    for (std::int32_t tick = FirstTick; tick < FirstTick + maxTicks && !game->Ended(); ++tick) {
        frame.Time.CurrentTick = tick;
        frame.P1Input = player1.Next(tick);
        frame.P2Input = player2.Next(tick);
        game->Tick(frame);
    }
    return Result(*game);
}

BattleResult HeadlessBattle::Result(const Game& game) {
    BattleResult result;
    result.Ticks = game.LastTick;
    result.Health1 = game.Player1->Health;
    result.Health2 = game.Player2->Health;
    const bool down1 = game.Player1->Dead();
    const bool down2 = game.Player2->Dead();
    if (down1 && down2) {
        result.Winner = 0;
    } else if (down1 || down2) {
        result.Winner = down1 ? 2 : 1;
    } else {
        // Nobody is down: 30 against 20 gives 1, while 20 against 20 gives 2.
        result.Winner = result.Health1 > result.Health2 ? 1 : 2;
    }
    std::vector<std::uint8_t> buffer(StateBufferSize);
    // The span from Write points into `buffer`, which must outlive the hashing.
    result.Hash = Hash(Write(game.State(), buffer));
    return result;
}

std::span<const std::uint8_t> HeadlessBattle::Write(const GameState& state, std::span<std::uint8_t> buffer) {
    Serialization::Serializer serializer(buffer);
    state.Serialize(serializer);
    return buffer.first(static_cast<std::size_t>(serializer.Size()));
}

std::uint64_t HeadlessBattle::Hash(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

std::string HeadlessBattle::Describe(const GameState& state) {
    std::ostringstream out;
    SnapshotFields::Dump dump(out, "");
    GameState::VisitFields(state, dump);
    return out.str();
}

std::string HeadlessBattle::Differences(const GameState& a, const GameState& b) {
    std::istringstream left(Describe(a));
    std::istringstream right(Describe(b));
    std::string out;
    std::string l;
    std::string r;
    // Lists of different lengths shift the lines after them: the first difference is the one
    // to read.
    while (std::getline(left, l) && std::getline(right, r)) {
        if (l != r) {
            // The left side already shows the field name, so it is cut from the right: in
            // "Player1.Position (1, 0, 2.5)" the space is at 16 and the text from 17 is kept.
            // Without a space, npos + 1 wraps to 0 and the whole line stays.
            out += l + "  /  " + r.substr(r.find(' ') + 1) + "\n";
        }
    }
    return out;
}

}  // namespace Velmor::Simulation
