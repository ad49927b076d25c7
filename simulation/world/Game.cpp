/*
 * Builds a battle and steps it. A tick first resolves contacts from the current positions, then
 * lets listeners change the inputs, then steps both fighters, Player1 before Player2 at each
 * stage. State and SyncState carry the record that can be sent, while Save and Restore add each
 * fighter's memory; both restoring paths check the record before they change either fighter.
 */
#include "simulation/world/Game.h"

#include <stdexcept>

#include "core/serialization/SerializationError.h"
#include "records/BattleData.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/Player.h"
#include "simulation/snapshots/GameStateValidator.h"
#include "simulation/world/Arena.h"

namespace Velmor {

Game::Game(const BattleData& battleData)
    : gameDataHolder(battleData.GameDataHolder), lengthInSeconds(battleData.LengthInSeconds) {
    if (gameDataHolder == nullptr) {
        throw std::invalid_argument("A battle needs its content (GameDataHolder)");
    }
    if (battleData.UserData1 == nullptr || battleData.UserData2 == nullptr) {
        throw std::invalid_argument("A battle needs both player records");
    }
    // Player2 and the arena do not exist yet, so the Player constructor must not reach for them
    // through the game.
    Player1 = std::make_unique<Velmor::Player>(*this, battleData.UserData1);
    Player2 = std::make_unique<Velmor::Player>(*this, battleData.UserData2);
    // The pair rules, the two spaces, the floor and the walls.
    arena = std::make_unique<Velmor::Arena>(gameDataHolder->Colliders);

    Player1->Rival = Player2.get();
    Player1->SetupPhysics(arena->AttackSpace(), arena->MoveSpace());
    Player1->SetupAttackData();
    Player2->Rival = Player1.get();
    Player2->SetupPhysics(arena->AttackSpace(), arena->MoveSpace());
    Player2->SetupAttackData();

    // This pass runs before the start positions are set; they first count in the pass that opens
    // the first Tick.
    SetupForTick();

    Player1->Position = btVector3(-2.0f, 0.0f, -2.0f);
    Player2->Position = btVector3(2.0f, 0.0f, 2.0f);
}

// The arena member is declared after the players, so default destruction would take it first.
Game::~Game() {
    // The fighters' colliders live in the arena's spaces: remove them before the spaces go.
    Player1.reset();
    Player2.reset();
}

void Game::SetupForTick() {
    Player1->lastHitTaken.Reset();
    Player1->lastHit.Reset();
    Player2->lastHit.Reset();
    Player2->lastHitTaken.Reset();
    Player1->UpdateColliders();
    Player2->UpdateColliders();
    arena->UpdateSpaces();
    Player1->ResolvePhysics();
    Player2->ResolvePhysics();
}

void Game::Tick(const Gameplay::Frame& frame, bool) {
    SetupForTick();
    p1InputHolder.Input = frame.P1Input;
    p2InputHolder.Input = frame.P2Input;
    if (BeforeTick.HasListeners()) {
        BeforeTick.Raise(p1InputHolder, p2InputHolder, *this, frame.Time);
    }
    // A copy rewound to 0, so every tick starts from the same values and randomVal stays
    // unchanged.
    RandomTickValues random = randomVal;
    random.current = 0;
    Player1->Tick(frame.Time, p1InputHolder.Input, random);
    Player2->Tick(frame.Time, p2InputHolder.Input, random);
    Player1->ManageStateTick();
    Player2->ManageStateTick();
    // Set last: while the fighters step, TicksLeft and Ended still count from the previous tick.
    LastTick = frame.Time.CurrentTick;
}

GameState Game::State() const {
    GameState state;
    state.Tick = LastTick;
    state.Ended = Ended();
    state.Player1 = Player1->Snapshot();
    state.Player2 = Player2->Snapshot();
    return state;
}

void Game::Check(const GameState& state, std::int32_t tick) const {
    // Checked whole before anything changes: a bad record must not leave the fighters half
    // restored.
    if (auto fault = GameStateValidator::Validate(state, *this, tick)) {
        throw std::invalid_argument(*fault);
    }
}

void Game::SyncState(const GameState& state, const Gameplay::GameTime& time) {
    GameState sent;
    try {
        sent = state.AsSent();
    } catch (const Serialization::SerializationError& error) {
        throw std::invalid_argument(error.what());
    }
    Check(sent, time.CurrentTick);
    // Tests the original record, because KeepRecordedThrow below reads the throw from it and not
    // from the sent form.
    if (auto fault = GameStateValidator::ValidateKeptThrow(state)) {
        throw std::invalid_argument(*fault);
    }
    Player1->SyncSnapshot(sent.Player1, time);
    Player2->SyncSnapshot(sent.Player2, time);
    Player1->RebuildUnsent();
    Player2->RebuildUnsent();
    Player1->KeepRecordedThrow(state.Player1.State);
    Player2->KeepRecordedThrow(state.Player2.State);
    LastTick = time.CurrentTick;
}

RollbackSave Game::Save() const {
    return RollbackSave{State(), Player1->Memory(), Player2->Memory()};
}

void Game::Restore(const RollbackSave& save, const Gameplay::GameTime& time) {
    Check(save.State, time.CurrentTick);
    Player1->SyncSnapshot(save.State.Player1, time);
    Player2->SyncSnapshot(save.State.Player2, time);
    // Applied after the snapshots so that the saved memory has the last word over whatever they
    // set.
    Player1->RestoreMemory(save.Player1);
    Player2->RestoreMemory(save.Player2);
    LastTick = time.CurrentTick;
}

// With 600 total ticks and both fighters alive, the battle still runs at LastTick 599 and ends at
// 600.
bool Game::Ended() const {
    return Player1->Dead() || Player2->Dead() || TicksLeft() <= 0;
}

}  // namespace Velmor
