/*
 * Answers questions about a fighter by reading its current state afresh on each call, with nothing
 * cached. Without a state the answers are neutral: Idle, None, 0 or false.
 */
#include "bots/FighterFacts.h"

#include "simulation/fighter/Player.h"
#include "simulation/states/AttackState.h"
#include "simulation/states/State.h"
#include "simulation/states/StateWithPlayerAction.h"
#include "simulation/timeline/ActionData.h"

namespace Velmor::Ai {

PlayerStateName FighterFacts::StateName(const Player& player) {
    return player.CurrentState != nullptr ? player.CurrentState->Name : PlayerStateName::Idle;
}

PlayerAction FighterFacts::StateAction(const Player& player) {
    // A dynamic_cast of a null pointer gives null, so the one check below covers both a missing
    // state and a state of another type.
    const auto* state = dynamic_cast<const StateWithPlayerAction*>(player.CurrentState);
    return state != nullptr ? state->PlayerAction : PlayerAction::None;
}

bool FighterFacts::InAttack(const Player& player) {
    return dynamic_cast<const AttackState*>(player.CurrentState) != nullptr;
}

std::int32_t FighterFacts::ElapsedTicks(const Player& player) {
    return player.CurrentState != nullptr ? player.CurrentState->elapsedTick() : 0;
}

std::int32_t FighterFacts::StartTick(const Player& player) {
    return player.CurrentState != nullptr ? player.CurrentState->startTick : 0;
}

std::int32_t FighterFacts::OriginalStartTick(const Player& player) {
    return player.CurrentState != nullptr ? player.CurrentState->originalStartTick : 0;
}

std::int32_t FighterFacts::FirstActiveTick(const Player& player) {
    // The 0 returned without a state cannot be told from a move active at tick 0, so test InAttack
    // first where that matters.
    return player.CurrentState != nullptr ? player.CurrentState->CurrentActionData().FirstActiveTick() : 0;
}

bool FighterFacts::HandHitboxActive(const Player& player) {
    if (player.CurrentState == nullptr) {
        return false;
    }
    const ActionData& action = player.CurrentState->CurrentActionData();
    const std::int32_t tick = player.CurrentState->elapsedTick();
    // Both tracks are sampled at the same elapsed tick, and either hand is enough.
    return action.LeftHitboxActiveTrack.StateAtTick(tick) || action.RightHitboxActiveTrack.StateAtTick(tick);
}

bool FighterFacts::StateFinished(const Player& player) {
    return player.CurrentState != nullptr && player.CurrentState->Finished;
}

}  // namespace Velmor::Ai
