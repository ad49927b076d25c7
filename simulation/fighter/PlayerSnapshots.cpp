#include <stdexcept>
#include <string>

#include "core/gameplay/GameTime.h"
#include "simulation/fighter/Player.h"
#include "simulation/modifiers/BleedingModifier.h"
#include "simulation/projectiles/EmissionsManager.h"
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
#include "simulation/states/StateWithPlayerAction.h"
#include "simulation/states/StuntStateBase.h"
#include "simulation/states/VictoryState.h"
#include "simulation/states/WakeUpState.h"
#include "simulation/states/WalkState.h"
#include "simulation/timeline/ActionData.h"

namespace Velmor {

float VisualState::GameTime() const {
    return Gameplay::GameTime::TickTimeInMilliseconds(GameTick);
}

float VisualState::AnimationElapsedTime() const {
    return Gameplay::GameTime::TickTimeInMilliseconds(AnimationTick);
}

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
    snapshot.State = CurrentState != nullptr ? CurrentState->Snapshot() : idleState->Snapshot();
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
    lastSyncedSnapshotTime = time.clock->time();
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
    State* state = nullptr;
    switch (snapshot.Name) {
        case PlayerStateName::Idle:
            state = idleState.get();
            break;
        case PlayerStateName::WakeUp:
            state = wakeUpState.get();
            break;
        case PlayerStateName::KnockDown:
            state = knockDownState.get();
            break;
        case PlayerStateName::KnockDownDead:
            state = knockDownDeadState.get();
            break;
        case PlayerStateName::BlockStun:
            state = blockStunState.get();
            break;
        case PlayerStateName::HitStun:
            state = hitStunState.get();
            break;
        case PlayerStateName::Walk:
            state = walkState.get();
            break;
        case PlayerStateName::Dash:
            state = dashState.get();
            break;
        case PlayerStateName::Attack:
            state = attackState.get();
            break;
        case PlayerStateName::Lose:
            state = loseState.get();
            break;
        case PlayerStateName::Victory:
            state = victoryState.get();
            break;
        case PlayerStateName::Block:
            state = blockState.get();
            break;
        case PlayerStateName::GrabStart:
            state = grabStartState.get();
            break;
        case PlayerStateName::Grab:
            state = grabState.get();
            break;
        case PlayerStateName::GrabReceive:
            state = grabReceiveState.get();
            break;
        case PlayerStateName::GrabWhiff:
            state = grabWhiffState.get();
            break;
        case PlayerStateName::GrabTech:
            state = grabTechState.get();
            break;
        case PlayerStateName::BlockStart:
            state = blockStartState.get();
            break;
        case PlayerStateName::OutOfStamina:
            break;
    }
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

// ---- the visual history ----------------------------------------------------------------

Player::VisualState* Player::getFromPool() {
    if (!visualStatePool.empty()) {
        VisualState* record = visualStatePool.back();
        visualStatePool.pop_back();
        return record;
    }
    visualStates.push_back(std::make_unique<VisualState>());
    // At most the history and the record being filled exist, so the pool never grows past it.
    visualStatePool.reserve(StateHistoryCapacity + 1);
    return visualStates.back().get();
}

void Player::returnToPool(VisualState* record) {
    record->Reset();
    visualStatePool.push_back(record);
}

Player::VisualStateTransform Player::toVisualState(const TransformTree& node) {
    const Transform world = node.World();
    VisualStateTransform transform;
    transform.Position = world.Position;
    transform.Rotation = world.Rotation;
    transform.Scale = world.Scale;
    return transform;
}

void Player::ManageStateTick() {
    // After a rollback the re-simulated ticks replace the entries they overwrite.
    while (!StateHistory.IsEmpty() && StateHistory.Front()->GameTick >= Time.CurrentTick) {
        returnToPool(StateHistory.Front());
        StateHistory.PopFront();
    }
    VisualState& record = *getFromPool();
    record.Position = Position;
    record.Rotation = Rotation;
    record.GameTick = Time.CurrentTick;
    record.Valid = true;
    record.Freeze = FreezeFrameLeft > 0;
    if (EmissionsManager) {
        // The live objects themselves: the view places its projectile views from them by
        // identifier.
        record.Emissions.insert(record.Emissions.end(), EmissionsManager->Emissions.begin(),
                                EmissionsManager->Emissions.end());
    }
    if (CurrentState != nullptr) {
        record.BlendAnimation = !Is<AttackState>(CurrentState) && !Is<HitStunState>(CurrentState) &&
                                !Is<KnockDownState>(CurrentState);
        record.Animation.assign(CurrentState->AnimationName());
        record.AnimationTick = CurrentState->AnimationTick();
        record.Events.insert(record.Events.end(), CurrentState->Events().begin(),
                             CurrentState->Events().end());
        if (const auto* withAction = As<StateWithPlayerAction>(CurrentState)) {
            record.PlayerAction = withAction->PlayerAction;
            const Velmor::StateAtTick& sample = withAction->StateAtTick();
            record.Effects.insert(record.Effects.end(), sample.EffectGroups.begin(),
                                  sample.EffectGroups.end());
            if (Is<AttackState>(CurrentState) && body) {
                const ActionData& action = withAction->CurrentActionData();
                record.Hitbox1 = toVisualState(body->Hitbox1Collider);
                record.Hitbox1.Valid = !action.Hitbox1ActiveTrack.Clips.empty();
                record.Hitbox1.Active = sample.Hitbox1Active;
                record.Hitbox2 = toVisualState(body->Hitbox2Collider);
                record.Hitbox2.Valid = !action.Hitbox2ActiveTrack.Clips.empty();
                record.Hitbox2.Active = sample.Hitbox2Active;
            }
        }
    }
    if (StateHistory.IsFull()) {
        returnToPool(StateHistory.Back());
        StateHistory.PopBack();
    }
    StateHistory.PushFront(&record);
}

}  // namespace Velmor
