// The fighter's snapshots: the record of its simulated state, what a rollback needs beyond it,
// and the restores from both.
#include <stdexcept>
#include <string>

#include "core/EnumNames.h"
#include "simulation/fighter/Player.h"
#include "simulation/modifiers/Modifier.h"
#include "simulation/projectiles/EmissionsManager.h"
#include "simulation/states/AttackState.h"
#include "simulation/states/GrabReceiveState.h"
#include "simulation/states/GrabState.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/KnockDownDeadState.h"
#include "simulation/states/StateClass.h"
#include "simulation/states/StuntStateBase.h"

namespace Velmor {

std::array<TransformTree*, 7> Player::AttackNodes() const {
    return {&body->Hurtbox, &body->LeftWeapon,      &body->RightWeapon,    &body->Hitbox1,
            &body->Hitbox2, &body->Hitbox1Collider, &body->Hitbox2Collider};
}

PlayerSnapshot Player::Snapshot() const {
    PlayerSnapshot snapshot;
    snapshot.Id = Id;
    snapshot.Position = Position;
    snapshot.Rotation = Rotation;
    snapshot.Health = Health;
    snapshot.LastHitDamage = lastHitTaken.Damage;
    snapshot.AlreadyHit = AlreadyHit;
    snapshot.ActiveHitboxes.assign(ActiveHitboxes.begin(), ActiveHitboxes.end());
    // Before its first tick the fighter has no state yet; it is about to be idle.
    snapshot.State = (CurrentState != nullptr ? CurrentState : StateNamed(PlayerStateName::Idle))->Snapshot();
    snapshot.Triggers.reserve(triggers.size());
    for (const Trigger& trigger : triggers) {
        snapshot.Triggers.emplace_back(trigger.Expiration, trigger.TriggerType, trigger.MoveAction);
    }
    snapshot.FreezeFrameLeft = FreezeFrameLeft;
    snapshot.InputAxis2D = InputAxis2D;
    snapshot.Holding = Holding;
    if (EmissionsManager) {
        snapshot.Emissions.reserve(EmissionsManager->Emissions.size());
        for (const Emission* emission : EmissionsManager->Emissions) {
            snapshot.Emissions.push_back(emission->Snapshot);
        }
    }
    snapshot.Modifiers.reserve(Modifiers.size());
    for (const Modifier* modifier : Modifiers) {
        snapshot.Modifiers.push_back(modifier->Snapshot());
    }
    return snapshot;
}

PlayerMemory Player::Memory() const {
    PlayerMemory memory;
    memory.CurrentCombo = CurrentCombo;
    memory.LastInvincibleHitTick = lastInvincibleHitTick;
    memory.LastHit = lastHit;
    memory.LastHitTaken = lastHitTaken;
    if (CurrentState != nullptr) {
        memory.StateEvents = CurrentState->Events();
        memory.StateEmissions = CurrentState->Emissions();
    }
    if (body) {
        const auto nodes = AttackNodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            memory.NodeTransforms[i] = nodes[i]->Transform;
        }
    }
    return memory;
}

void Player::SyncSnapshot(const PlayerSnapshot& snapshot, const Gameplay::GameTime& time) {
    // Projectile types and modifier names are checked before anything changes.
    for (const EmissionSnapshot& emission : snapshot.Emissions) {
        Velmor::EmissionsManager::CheckType(emission.EmissionType);
    }
    CheckModifiers(snapshot.Modifiers);
    Time = time;
    Position = snapshot.Position;
    Rotation = snapshot.Rotation;
    Health = snapshot.Health;
    if (snapshot.Health <= 0.0f) {
        confirmedDead = true;
    }
    lastHitTaken.Damage = snapshot.LastHitDamage;
    if (snapshot.ActiveHitboxes.size() < ActiveHitboxes.size()) {
        throw std::invalid_argument("Hit-volume flags: " + std::to_string(snapshot.ActiveHitboxes.size()) +
                                    " of 4");
    }
    for (std::size_t i = 0; i < ActiveHitboxes.size(); ++i) {
        ActiveHitboxes[i] = snapshot.ActiveHitboxes[i];
    }
    AlreadyHit = snapshot.AlreadyHit;
    CurrentState = &SyncStateSnapshot(snapshot.State);
    FreezeFrameLeft = snapshot.FreezeFrameLeft;
    if (EmissionsManager) {
        EmissionsManager->Sync(snapshot.Emissions);
    }
    Holding = snapshot.Holding;
    InputAxis2D = snapshot.InputAxis2D;
    readTriggers(snapshot.Triggers);
    CurrentState->Initialize(*this);
    SyncModifiers(snapshot.Modifiers);
}

void Player::RebuildUnsent() {
    // Shown, never simulated: a combo in progress counts from its latest hit, and an
    // invincible hit is not shown again.
    CurrentCombo = Is<HitStunState>(CurrentState) ? 1 : 0;
    lastInvincibleHitTick = 0;
    // Only the last hit taken's damage and action outlive the tick that found a hit. A stun
    // names the hit that caused it, and only the grab hits a fighter being grabbed (its end
    // throws with the grab's knock-back).
    const float damage = lastHitTaken.Damage;
    lastHit = Velmor::Hit{};
    lastHitTaken = Velmor::Hit{};
    lastHitTaken.Damage = damage;
    if (const auto* stun = dynamic_cast<const StuntStateBase*>(CurrentState)) {
        lastHitTaken.PlayerAction = stun->HitTakenPlayerAction();
    } else if (Is<GrabReceiveState>(CurrentState)) {
        lastHitTaken.PlayerAction = PlayerAction::Grab;
    }

    // A running attack placed its nodes from its sample at the elapsed tick; every other state
    // left them at rest. The grab turns from its start to its end.
    if (body) {
        for (TransformTree* node : AttackNodes()) {
            node->Transform = Transform::Default();
        }
    }
    if (const auto* attack = dynamic_cast<const AttackState*>(CurrentState); attack && !attack->Finished) {
        PlaceAttackNodes(attack->StateAtTick());
    }
    if (CurrentState == grabState.get()) {
        grabState->RotatePlayerTowardsLock = true;
    }
    if (CurrentState == knockDownDeadState.get()) {
        // A grab's end throws while the grabber is still in the grab; every other death throws
        // alike.
        const AttackData* grab = Rival != nullptr && Rival->CurrentState == Rival->grabState.get()
                                     ? Rival->FindAttackData(Rival->grabState->PlayerAction)
                                     : nullptr;
        knockDownDeadState->RebuildThrow(grab != nullptr ? grab->KnockBack : KnockDownDeadFactor);
    }
    CurrentState->RebuildLists();
}

void Player::KeepRecordedThrow(const StateSnapshot& recorded) {
    if (CurrentState == knockDownDeadState.get() && recorded.Name == PlayerStateName::KnockDownDead &&
        !recorded.Direction.isZero()) {
        knockDownDeadState->TakeThrow(recorded.Direction, recorded.KnockBackFactor);
    }
}

void Player::RestoreMemory(const PlayerMemory& memory) {
    CurrentCombo = memory.CurrentCombo;
    lastInvincibleHitTick = memory.LastInvincibleHitTick;
    lastHit = memory.LastHit;
    lastHitTaken = memory.LastHitTaken;
    CurrentState->RestoreLists(memory.StateEvents, memory.StateEmissions);
    if (body) {
        const auto nodes = AttackNodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->Transform = memory.NodeTransforms[i];
        }
    }
}

State& Player::SyncStateSnapshot(const StateSnapshot& snapshot) {
    State* state = StateNamed(snapshot.Name);
    if (state == nullptr) {
        const std::string_view name = EnumName(snapshot.Name);
        throw std::invalid_argument(
            "Unknown state: " +
            (name.empty() ? std::to_string(static_cast<std::int32_t>(snapshot.Name)) : std::string(name)));
    }
    state->SyncSnapshot(snapshot);
    return *state;
}

void Player::readTriggers(const std::vector<TriggerSnapshot>& snapshots) {
    triggers.clear();
    for (const TriggerSnapshot& snapshot : snapshots) {
        triggers.push_back({snapshot.Type, snapshot.Expiration, snapshot.MoveAction});
    }
}

}  // namespace Velmor
