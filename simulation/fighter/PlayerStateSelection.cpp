// The fighter's state selection: each tick, the rules that pick the next state from the hit just
// taken, the end of the battle, the pending triggers and the stick, in that order of precedence.
#include <cmath>

#include "records/AttackData.h"
#include "simulation/fighter/Player.h"
#include "simulation/states/AttackState.h"
#include "simulation/states/BlockStartState.h"
#include "simulation/states/BlockState.h"
#include "simulation/states/BlockStunState.h"
#include "simulation/states/DashState.h"
#include "simulation/states/GrabReceiveState.h"
#include "simulation/states/GrabStartState.h"
#include "simulation/states/GrabState.h"
#include "simulation/states/GrabTechState.h"
#include "simulation/states/GrabWhiffState.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/IdleState.h"
#include "simulation/states/KnockDownDeadState.h"
#include "simulation/states/KnockDownState.h"
#include "simulation/states/LoseState.h"
#include "simulation/states/StateClass.h"
#include "simulation/states/VictoryState.h"
#include "simulation/states/WakeUpState.h"
#include "simulation/states/WalkState.h"
#include "simulation/world/Game.h"

namespace Velmor {

// Puts a local guard around one selection, so every early return in SelectState passes through the
// combo check with the newly chosen state already in place.
void Player::ManageState() {
    // The combo count ends with any state but a stun or a knock-down, however the selection ends.
    struct ComboEnd {
        Velmor::Player& player;
        ~ComboEnd() {
            if (!Is<HitStunState>(player.CurrentState) && !Is<KnockDownState>(player.CurrentState)) {
                player.CurrentCombo = 0;
            }
        }
    } comboEnd{*this};
    SelectState();
}

// A rule that returns hides everything below it, so moving a block changes which rule wins. Rival
// must be set once a first state has started, since it is read without a check.
void Player::SelectState() {
    // On a tick without input the last Holding and InputAxis2D stay in force.
    if (Input.Present) {
        Holding = Input.Hold;
        // A stick that is not a number counts as centred, so no NaN reaches a position.
        const bool finite = std::isfinite(Input.Axis2D.x) && std::isfinite(Input.Axis2D.y);
        InputAxis2D = finite ? Input.Axis2D : Vector2::Zero();
    }
    // Everything below reads through CurrentState, so the very first selection only starts idle
    // and leaves.
    if (CurrentState == nullptr) {
        StartState(*idleState);
        return;
    }
    if (Is<LoseState>(CurrentState) || Is<VictoryState>(CurrentState)) {
        return;
    }
    Velmor::Player& rival = *Rival;
    // A battle that ends with both fighters alive is decided by emptying the health of the weaker
    // one, after which the ordinary death rules apply. On equal health, say 40 to 40, the
    // comparison fails and the fighter being selected drops to 0.
    if (Game->Ended() && Health > 0.0f && rival.Health > 0.0f) {
        if (Health > rival.Health) {
            rival.Health = 0.0f;
        } else {
            Health = 0.0f;
        }
    }
    // A fighter out of health reads no hits, triggers or stick. If no branch here applies, its
    // current state simply runs on until one does.
    if (Health <= 0.0f) {
        if (IsDeadInterruptible()) {
            knockDownDeadState->PreInitialize(KnockDownDeadFactor);
            StartState(*knockDownDeadState);
        } else if (Is<VictoryState>(rival.CurrentState) && CurrentState->Finished &&
                   !Is<GrabReceiveState>(CurrentState)) {
            // Losing waits for the rival's victory, which itself waits for this fighter's state to
            // finish (see the victory test below), so the two end states start in that order.
            StartState(*loseState);
        } else if (Is<GrabReceiveState>(CurrentState) && CurrentState->Finished) {
            knockDownDeadState->PreInitialize(GrabEndKnockBack());
            StartState(*knockDownDeadState);
        }
        return;
    }

    if (CurrentState->Finished) {
        if (Is<GrabStartState>(CurrentState)) {
            if (grabStartState->Succeeded) {
                StartState(*grabState);
            } else if (InGrabZone() && GrabTeched()) {
                StartState(*grabTechState);
            } else {
                StartState(*grabWhiffState);
            }
            return;
        }
        // These follow-up states do not return: the rules below still apply to the new state, so a
        // hit or a trigger can replace it within the same call.
        if (Is<GrabReceiveState>(CurrentState)) {
            knockDownState->PreInitialize(GrabEndKnockBack());
            StartState(*knockDownState);
        } else if (Is<KnockDownState>(CurrentState)) {
            StartState(*wakeUpState);
        } else if (Is<BlockStartState>(CurrentState)) {
            StartState(*blockState);
        }
    }

    // Being grabbed comes before the pending hit, and this return leaves lastHitTaken.Checked as
    // it was.
    if (rival.CanGrab() && CanReceiveGrab()) {
        StartState(*grabReceiveState);
        return;
    }

    if (lastHitTaken.Valid && !lastHitTaken.Checked) {
        // Marks the hit as used so that it costs health once. The record itself stays, because
        // GrabEndKnockBack reads its action later.
        lastHitTaken.Checked = true;
        if (CanTakeDamage) {
            Health -= lastHitTaken.Damage;
        }
        // A grab costs health and freezes both fighters but picks no state here; grabReceiveState
        // is started by the rule above.
        if (lastHitTaken.PlayerAction != PlayerAction::Grab) {
            const AttackData& attack = rival.AttackDataFor(lastHitTaken.PlayerAction);
            // Blocking is tested before health, so a blocked hit that empties the health still
            // starts block stun, and the death rules take over on a later selection.
            if (lastHitTaken.Blocked) {
                blockStunState->PreInitialize(attack.BlockStun, attack.PushBack, lastHitTaken.PlayerAction);
                StartState(*blockStunState);
            } else {
                CurrentCombo += 1;
                // The health already includes this hit. From 20, a hit of 8 leaves 12 and gives a
                // knock-down if the attack has knock-back, hit stun if it has none; from 5 it
                // leaves -3 and gives the dead knock-down.
                if (Health > 0.0f && attack.KnockBack != 0.0f) {
                    knockDownState->PreInitialize(attack.KnockBack);
                    StartState(*knockDownState);
                } else if (Health <= 0.0f) {
                    knockDownDeadState->PreInitialize(KnockDownDeadFactor);
                    StartState(*knockDownDeadState);
                } else {
                    hitStunState->PreInitialize(attack.HitStun, attack.PushBack, lastHitTaken.PlayerAction);
                    StartState(*hitStunState);
                }
            }
        }
        // Both fighters get the same count, and a hit that leaves this one without health uses
        // EndFreezeFrameDuration instead.
        const std::int32_t freeze = Health <= 0.0f ? EndFreezeFrameDuration : FrameFreezeDuration;
        FreezeFrameLeft = freeze;
        rival.FreezeFrameLeft = freeze;
        return;
    }

    if (Health <= 0.0f || rival.Health <= 0.0f) {
        // Victory waits until the rival's last state has finished and is not a received grab,
        // which still has a dead knock-down to come. Until then a walking fighter, or one whose
        // state has finished, stands idle.
        if (rival.Health <= 0.0f && !rival.IsDeadInterruptible() && rival.CurrentState != nullptr &&
            rival.CurrentState->Finished && !Is<GrabReceiveState>(rival.CurrentState)) {
            StartState(*victoryState);
        } else if (Is<WalkState>(CurrentState) || CurrentState->Finished) {
            StartState(*idleState);
        }
        return;
    }

    for (auto it = triggers.begin(); it != triggers.end(); ++it) {
        // A copy, because the erase below removes the element while MoveAction is still needed for
        // the dash.
        const Trigger trigger = *it;
        if (trigger.IsAttack() && CanAttack(trigger.TriggerType)) {
            const PlayerAction next = GetNextAttack(trigger);
            // No attack follows from this trigger now, so it stays in the list and the next one is
            // tried.
            if (next == PlayerAction::None) {
                continue;
            }
            triggers.erase(it);
            attackState->PreInitialize(next);
            StartState(*attackState);
            return;
        }
        if (trigger.TriggerType == TriggerType::Dash && CanDash()) {
            triggers.erase(it);
            dashState->PreInitialize(trigger.MoveAction);
            StartState(*dashState);
            return;
        }
        if (trigger.TriggerType == TriggerType::Grab && CanStartGrab()) {
            triggers.erase(it);
            StartState(*grabStartState);
            return;
        }
    }

    // The stick outranks Holding, so moving it turns a block into a walk. In other states that
    // have not ended it changes nothing.
    if (InputAxis2D != Vector2::Zero()) {
        if (IsIdleOrEnded() || IsBlock()) {
            StartState(*walkState);
        }
    } else if (Holding) {
        if (IsIdleOrEnded()) {
            // A fighter still holding after block stun returns straight to the block without going
            // through its start again.
            if (Is<BlockStunState>(CurrentState)) {
                StartState(*blockState);
            } else {
                StartState(*blockStartState);
            }
        }
    } else if (Is<WalkState>(CurrentState) || IsBlock() || CurrentState->Finished) {
        // With the stick centred and nothing held, walking and blocking stop at once, while other
        // states must finish first.
        StartState(*idleState);
    }
}

float Player::GrabEndKnockBack() const {
    // The grab that hit decides. Without a hit the rival has an attack for (a grab that never
    // landed on a fighter never hit before) the throw is that of a death.
    const AttackData* attack = Rival->FindAttackData(lastHitTaken.PlayerAction);
    return attack != nullptr ? attack->KnockBack : KnockDownDeadFactor;
}

// State objects are reused, so a state may follow itself. Any PreInitialize call must come before
// this one, and then writes to the object before its own Exit runs.
void Player::StartState(State& state) {
    if (OnStateChange.HasListeners()) {
        // Listeners are told before anything changes; the old state they receive is null on the
        // first start.
        OnStateChange.Raise(CurrentState, &state);
    }
    if (CurrentState != nullptr) {
        CurrentState->Exit();
        CurrentState = nullptr;
    }
    CurrentState = &state;
    state.Initialize(*this);
    state.Enter();
}

}  // namespace Velmor
