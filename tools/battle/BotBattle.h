#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bots/Bobot.h"
#include "bots/DummyDefinition.h"
#include "bots/DummyPlayer.h"
#include "core/RandomGenerator.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "simulation/synctest/InputScript.h"
#include "simulation/synctest/SyncTest.h"

namespace Velmor::Tools {

// The training dummy the tools spar with: guards after being hit, answers a block and escapes
// grabs and wake-ups.
Ai::DummyDefinition SparringDummy();

// Who drives one fighter: "random", "script", "idle", "dummy" or "bot:PROFILE:DIFFICULTY"
// (PROFILE "none" plays the tactics alone).
struct FighterSpec {
    enum class Kind { Random, Script, Idle, Dummy, Bot };
    Kind Kind = Kind::Random;
    std::string Profile;
    float Difficulty = 0.0f;

    // Nothing on an unknown text.
    static std::optional<FighterSpec> Parse(const std::string& text);
    bool NeedsBotDriver() const { return Kind == Kind::Idle || Kind == Kind::Dummy || Kind == Kind::Bot; }
};

// One headless battle where bots and dummies play: each bot's input is applied 8 ticks after
// the tick it was made for, as the match driver does.
class BotBattle {
public:
    // The bots and the dummy draw from a generator of the battle's own, seeded by `seed` as the
    // random inputs are, so a battle replays exactly whatever was played before it.
    BotBattle(const BattleData& battle, const FighterSpec& p1, const FighterSpec& p2, std::uint64_t seed);
    ~BotBattle();

    // Prints state changes and hits while it runs.
    bool PrintMoveLog = false;
    // Keeps both fighters' inputs as they took effect (after the dummy's rewrite), one per tick,
    // so the same battle can be played again without its bots: the rollback check does.
    bool RecordInputs = false;

    Simulation::BattleResult Run(std::int32_t maxTicks);
    // Plays the next tick; false, doing nothing, once the battle has ended.
    bool StepTick();
    // The tick StepTick plays next.
    std::int32_t NextTick() const { return nextTick; }
    const Game& World() const { return *game; }
    // Listeners of the world's BeforeTick may rewrite either fighter's input (a keyboard player).
    Game& World() { return *game; }
    const std::vector<GameInput>& TakenInputs(int player) const { return player == 1 ? taken1 : taken2; }
    // The battle just run, played again from the inputs as they took effect, without its bots
    // (whose own state no snapshot holds), through the rollback check. Needs RecordInputs.
    Simulation::SyncTestReport CheckRollback(const BattleData& battle,
                                             const Simulation::SyncTestOptions& options) const;

private:
    struct SeenState {
        PlayerStateName Name = PlayerStateName::Idle;
        PlayerAction Action = PlayerAction::None;
        std::int32_t StartTick = -1;
        bool operator==(const SeenState&) const = default;
    };
    struct Side {
        FighterSpec Spec;
        SeenState Seen;
        std::unique_ptr<Ai::Bobot> Bot;
        std::unique_ptr<Ai::DummyPlayer> Dummy;
        std::optional<Simulation::InputScript> Script;
        // Bot inputs by the tick they are to be applied at.
        std::map<std::int32_t, GameInput> Pending;
    };

    void Setup(Side& side, Player& player, std::uint64_t seed, std::int32_t phase);
    GameInput InputFor(Side& side, std::int32_t tick);
    void LogTick(std::int32_t tick);

    std::unique_ptr<Game> game;
    RandomGenerator random;
    std::int32_t nextTick = Simulation::HeadlessBattle::FirstTick;
    Side side1;
    Side side2;
    std::vector<GameInput> taken1;
    std::vector<GameInput> taken2;
};

}  // namespace Velmor::Tools
