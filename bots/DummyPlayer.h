#pragma once

#include <cstdint>
#include <memory>

#include "bots/DummyDefinition.h"
#include "core/RandomGenerator.h"
#include "core/gameplay/GameInput.h"
#include "simulation/fighter/InputHolder.h"

namespace Velmor {
class Player;
class State;
}  // namespace Velmor

namespace Velmor::Ai {

// A scripted training partner: rewrites, every tick, the input its fighter is about to act on.
class DummyPlayer {
public:
    // Hooks the fighter's tick; the hook is removed when the dummy goes, unless the fighter (and
    // its world) went first. `otherPlayer` is not needed: the rival is the fighter's own.
    DummyPlayer(Player& player, Player* otherPlayer, const DummyDefinition& definition,
                RandomGenerator& random = RandomGenerator::Shared());
    ~DummyPlayer();
    DummyPlayer(const DummyPlayer&) = delete;
    DummyPlayer& operator=(const DummyPlayer&) = delete;

    void Tick(InputHolder& holder);
    void StateChangeDebug(State* from, State* to);

private:
    // A 50 % draw.
    bool Chance() { return random->Range(0, 2) == 1; }
    bool Reacts(DummyDefinition::ReactionType reaction) {
        return reaction == DummyDefinition::ReactionType::Always ||
               (reaction == DummyDefinition::ReactionType::Random && Chance());
    }
    void Schedule(std::int32_t at);

    DummyDefinition definition;
    Player* player;
    RandomGenerator* random;
    std::int32_t tickHandle = 0;
    std::int32_t stateChangeHandle = 0;
    std::weak_ptr<void> fighterLife;

    bool holding = false;
    std::int32_t holdingFrames = 0;
    std::int32_t lastRivalStartTick = -1;
    bool wasHolding = false;
    std::int32_t delay = 0;
    GameInput delayedInput;
};

}  // namespace Velmor::Ai
