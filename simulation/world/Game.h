#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gameplay/Frame.h"
#include "core/gameplay/GameTime.h"
#include "simulation/fighter/Event.h"
#include "simulation/fighter/InputHolder.h"
#include "simulation/snapshots/GameState.h"
#include "simulation/snapshots/RollbackSave.h"
#include "simulation/world/RandomTickValues.h"

namespace Velmor {

class Player;
class Arena;
class BattleData;
class GameDataHolder;

// The deterministic world of one battle: two fighters in a walled circular arena, stepped
// one tick at a time. Nothing in a tick reads a clock or draws a random number.
class Game {
public:
    using RandomTickValues = Velmor::RandomTickValues;

    static constexpr float ArenaRadius = 4.2f;
    static constexpr std::int32_t MaxRandValues = RandomTickValues::MaxRandValues;
    static constexpr std::int32_t WallCount = 12;

    // Needs the battle's content (GameDataHolder) and both player records; throws
    // std::invalid_argument without them. Keeps the content and the records alive.
    explicit Game(const BattleData& battleData);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Raised inside every Tick before the fighters step; listeners may rewrite either input.
    Event<InputHolder&, InputHolder&, Game&, const Gameplay::GameTime&> BeforeTick;

    std::unique_ptr<Velmor::Player> Player1;
    std::unique_ptr<Velmor::Player> Player2;
    std::int32_t LastTick = 0;
    // No time limit (tutorial, trainer, developer battles).
    bool Infinite = false;

    // `silence` is accepted for the callers' sake and changes nothing.
    void Tick(const Gameplay::Frame& frame, bool silence = false);
    GameState State() const;
    // Overwrites both fighters from the record as its binary form carries it, whatever the world
    // held before: values the form leaves out are worked out from the ones it carries, so the
    // same bytes give the same battle in any world. Its Tick and Ended are not read (the world
    // takes time.CurrentTick). A record GameStateValidator rejects, content included, throws
    // std::invalid_argument with the reason and changes nothing.
    void SyncState(const GameState& state, const Gameplay::GameTime& time);
    // The world's own rollback: its state record and what its fighters' next ticks read beyond it.
    RollbackSave Save() const;
    // Puts the world back exactly as it was when saved; refuses a bad save as SyncState does.
    void Restore(const RollbackSave& save, const Gameplay::GameTime& time);

    bool Ended() const;
    std::int32_t TotalTicks() const { return lengthInSeconds * Gameplay::GameTime::TicksPerSecond; }
    std::int32_t TicksLeft() const { return Infinite ? TotalTicks() : TotalTicks() - LastTick; }

    const Velmor::GameDataHolder& GameDataHolder() const { return *gameDataHolder; }
    Velmor::Arena& Arena() { return *arena; }
    const Velmor::Arena& Arena() const { return *arena; }

private:
    void SetupForTick();
    // Throws std::invalid_argument with the reason when the state must not be restored at `tick`.
    void Check(const GameState& state, std::int32_t tick) const;

    // Shared with every other battle of the process: never changed.
    std::shared_ptr<const Velmor::GameDataHolder> gameDataHolder;
    std::int32_t lengthInSeconds;
    RandomTickValues randomVal;
    InputHolder p1InputHolder;
    InputHolder p2InputHolder;
    std::unique_ptr<Velmor::Arena> arena;
};

}  // namespace Velmor
