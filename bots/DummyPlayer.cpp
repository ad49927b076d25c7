/*
 * Turns a dummy definition into input for one fighter. On each tick event it edits the holder's
 * input in place: blocking first, then the attack after a block, movement, and the ranged, dash
 * and wake-up reactions, so a later step can overwrite a field set by an earlier one. Reactions
 * that need a lead time share a single pending input, which replaces the whole input once its tick
 * has passed.
 */
#include "bots/DummyPlayer.h"

#include "bots/FighterFacts.h"
#include "simulation/fighter/Player.h"
#include "simulation/states/State.h"

namespace Velmor::Ai {

using Reaction = DummyDefinition::ReactionType;
using Move = DummyDefinition::MoveType;

DummyPlayer::DummyPlayer(Player& player, Player*, const DummyDefinition& definition, RandomGenerator& random)
    : definition(definition), player(&player), random(&random) {
    tickHandle = player.OnTick.Add([this](InputHolder& holder) { Tick(holder); });
    stateChangeHandle =
        player.OnStateChange.Add([this](State* from, State* to) { StateChangeDebug(from, to); });
    // Both events live and die with the fighter.
    fighterLife = player.OnTick.LifeToken();
}

DummyPlayer::~DummyPlayer() {
    // The fighter pointer dangles once the token has expired, so this check has to come before any
    // use of it.
    if (fighterLife.expired()) {
        return;
    }
    player->OnTick.Remove(tickHandle);
    player->OnStateChange.Remove(stateChangeHandle);
}

void DummyPlayer::StateChangeDebug(State*, State*) {}

// A call while an input is still pending merges into it: fields already set stay, and only the due
// tick moves. A ranged attack scheduled on tick 100 for 280, joined on tick 150 by a dash for 160,
// goes out together with that dash on tick 161.
void DummyPlayer::Schedule(std::int32_t at) {
    // A fresh pending input starts clean, so an earlier attack or dash is not fired again.
    if (!delayedInput.Present) {
        delayedInput = GameInput{};
    }
    delayedInput.Present = true;
    delay = at;
}

void DummyPlayer::Tick(InputHolder& holder) {
    GameInput& input = holder.Input;
    const std::int32_t now = player->Time.CurrentTick;
    const Player* rival = player->Rival;
    const GameInput rivalInput = rival != nullptr ? rival->Input : GameInput{};

    switch (definition.Blocking) {
        case Reaction::Always:
            input.Present = true;
            input.Hold = true;
            break;
        case Reaction::AfterFirstHit:
            if (holding) {
                input.Present = true;
                input.Hold = true;
                // The tick that started the hold counted as 1, so the guard is held for 59 ticks
                // and released on the 60th, with Present still set.
                if (++holdingFrames >= 60) {
                    holding = false;
                    holdingFrames = 0;
                    input.Hold = false;
                }
            } else if (FighterFacts::StateName(*player) == PlayerStateName::HitStun &&
                       FighterFacts::StateFinished(*player)) {
                input.Present = true;
                input.Hold = true;
                holding = true;
                holdingFrames = 1;
            }
            break;
        case Reaction::Random:
            if (rival != nullptr && FighterFacts::InAttack(*rival)) {
                const std::int32_t first = FighterFacts::FirstActiveTick(*rival);
                const std::int32_t elapsed = FighterFacts::ElapsedTicks(*rival);
                // With a first active tick of 12, the window covers elapsed ticks 10, 11 and 12,
                // then any tick on which a hand hitbox is active.
                const bool danger =
                    (elapsed >= first - 2 && elapsed <= first) || FighterFacts::HandHitboxActive(*rival);
                if (!danger) {
                    holding = false;
                } else if (FighterFacts::StartTick(*rival) == lastRivalStartTick) {
                    // The start tick identifies the rival's attack, so one draw decides for all of
                    // it. Drawing again on each dangerous tick would make the guard flicker.
                    holding = wasHolding;
                } else {
                    holding = wasHolding = Chance();
                    lastRivalStartTick = FighterFacts::StartTick(*rival);
                }
            }
            input.Present |= holding;
            input.Hold = holding;
            break;
        case Reaction::Never:
            break;
    }

    if (definition.LightAttackAfterBlock && FighterFacts::StateName(*player) == PlayerStateName::BlockStun &&
        FighterFacts::StateFinished(*player)) {
        input.Present = true;
        input.AttackLeft = true;
    }

    switch (definition.Moving) {
        case Move::Mimic:
            // Or-ing keeps a Present set by the blocking step when the rival itself gives no
            // input.
            input.Present |= rivalInput.Present;
            input.MoveAction = rivalInput.MoveAction;
            input.Axis2D = rivalInput.Axis2D;
            break;
        case Move::Mirror:
            input.Present |= rivalInput.Present;
            switch (rivalInput.MoveAction) {
                case PlayerAction::DashBackward:
                    input.MoveAction = PlayerAction::DashForward;
                    break;
                case PlayerAction::DashForward:
                    input.MoveAction = PlayerAction::DashBackward;
                    break;
                case PlayerAction::DashLeft:
                    input.MoveAction = PlayerAction::DashRight;
                    break;
                case PlayerAction::DashRight:
                    input.MoveAction = PlayerAction::DashLeft;
                    break;
                default:
                    break;
            }
            // Both axes are negated: a rival stick of (0.5, 1) becomes (-0.5, -1).
            input.Axis2D = Vector2::Zero() - rivalInput.Axis2D;
            break;
        case Move::WalkLeft:
        case Move::WalkRight:
        case Move::WalkForward:
        case Move::WalkBackward: {
            static constexpr Vector2 sticks[] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
            input.Present = true;
            // The index relies on the four walk members being consecutive and in the order of the
            // table: WalkForward minus WalkLeft is 2, which picks (0, 1). The dash table below
            // depends on its members in the same way.
            input.Axis2D = sticks[static_cast<int>(definition.Moving) - static_cast<int>(Move::WalkLeft)];
            break;
        }
        case Move::DashingLeft:
        case Move::DashingRight:
        case Move::DashingForward:
        case Move::DashingBackward: {
            static constexpr PlayerAction dashes[] = {PlayerAction::DashLeft, PlayerAction::DashRight,
                                                      PlayerAction::DashForward, PlayerAction::DashBackward};
            input.Present = true;
            input.MoveAction =
                dashes[static_cast<int>(definition.Moving) - static_cast<int>(Move::DashingLeft)];
            break;
        }
        case Move::None:
            break;
    }

    // The random draw comes before the pending check, so it is consumed on every tick even while
    // an input waits. Swapping the two would change a seeded sequence.
    if ((definition.Ranged == Reaction::Always || (definition.Ranged == Reaction::Random && Chance())) &&
        !delayedInput.Present) {
        Schedule(now + 180);
        delayedInput.AttackRanged = true;
    }

    if (rivalInput.AttackRanged && Reacts(definition.RangedOnRanged)) {
        input.Present = true;
        input.AttackRanged = true;
    }

    if (rivalInput.MoveAction == PlayerAction::DashForward && Reacts(definition.DashOnGrab) &&
        rival != nullptr && rival->InGrabZone()) {
        // Schedule has to run before the move is set, because it may reset the pending input.
        Schedule(now + 10);
        delayedInput.MoveAction = Chance() ? PlayerAction::DashRight : PlayerAction::DashLeft;
    }

    if (definition.DashOnWakeup != Reaction::Never &&
        FighterFacts::StateName(*player) == PlayerStateName::WakeUp) {
        input.Present = true;
        input.MoveAction = PlayerAction::DashLeft;
    }

    // The comparison is strict, so an input scheduled on tick 100 for 110 goes out on 111. It
    // replaces everything chosen above for this tick, including a block.
    if (delayedInput.Present && delay < now) {
        input = delayedInput;
        // The replacement is made for this tick.
        input.Tick = now;
        // Cleared only after the copy, so the input sent out still has Present set. The other
        // fields stay until the next Schedule resets them.
        delayedInput.Present = false;
    }
}

}  // namespace Velmor::Ai
