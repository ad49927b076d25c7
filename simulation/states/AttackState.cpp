/*
 * Runs an attack from its timeline: a tick applies the sampled state to the fighter and moves it
 * by the root motion, while the combo and recovery queries compare the elapsed tick with clips of
 * that same timeline. Initialize points Data into the timeline that is current at that moment.
 * Exit resets the hitboxes and attack transforms, so nothing of the attack outlives it.
 */
#include "simulation/states/AttackState.h"

#include <algorithm>

#include "simulation/fighter/Player.h"
#include "simulation/timeline/ActionData.h"

namespace Velmor {

bool AttackState::Interruptible() const {
    return StateAtTick().Interruptible;
}

bool AttackState::CanCombo() const {
    const std::int32_t tick = elapsedTick();
    for (const auto& clip : CurrentActionData().InterruptibleTrack.Clips) {
        // In is inclusive and Out exclusive: a clip from 10 to 15 opens the window on ticks 10 to
        // 14.
        if (clip.In <= tick && tick < clip.Out) {
            return true;
        }
    }
    return false;
}

bool AttackState::CanCancelBy(TriggerType trigger) const {
    if (!CanCombo()) {
        return false;
    }
    // The attack being played is tested, not the one to follow: a light one yields to the left
    // trigger, a heavy one to the right.
    if (trigger == TriggerType::AttackLeft) {
        return Player->IsLight(PlayerAction);
    }
    if (trigger == TriggerType::AttackRight) {
        return Player->IsHeavy(PlayerAction);
    }
    return false;
}

bool AttackState::IsRecovering() const {
    const ActionData& data = CurrentActionData();
    bool any = false;
    std::int32_t lastActive = 0;
    const auto consider = [&](const auto& track) {
        if (!track.Clips.empty()) {
            // Only the first clip of each track counts, and the latest Out wins: hitboxes ending
            // at 12 and 18 give 18.
            lastActive = any ? std::max(lastActive, track.Clips.front().Out) : track.Clips.front().Out;
            any = true;
        }
    };
    consider(data.LeftHitboxActiveTrack);
    consider(data.RightHitboxActiveTrack);
    consider(data.EmissionTrack);
    if (!any) {
        return false;
    }
    const auto& window = data.InterruptibleTrack.Clips;
    // Both bounds are exclusive: with no interruptible clip, a Length of 40 and lastActive 18,
    // recovery covers ticks 19 to 38.
    const std::int32_t recoveryEnd = window.empty() ? data.Length - 1 : window.front().In;
    const std::int32_t tick = elapsedTick();
    return lastActive < tick && tick < recoveryEnd;
}

void AttackState::Initialize(Velmor::Player& player) {
    StateWithPlayerAction::Initialize(player);
    Data = &CurrentActionData().AttackData;
}

StateSnapshot AttackState::Snapshot() const {
    StateSnapshot snapshot = StateWithPlayerAction::Snapshot();
    snapshot.RotatePlayerTowardsLock = RotatePlayerTowardsLock;
    snapshot.RivalPositionOnStart = RivalPositionOnStart;
    return snapshot;
}

void AttackState::SyncSnapshot(const StateSnapshot& snapshot) {
    StateWithPlayerAction::SyncSnapshot(snapshot);
    RotatePlayerTowardsLock = snapshot.RotatePlayerTowardsLock;
    RivalPositionOnStart = snapshot.RivalPositionOnStart;
}

void AttackState::Enter() {
    StateWithPlayerAction::Enter();
    RotatePlayerTowardsLock = false;
    // Cleared per attack, so a hit landed by the previous one does not count for this one.
    Player->AlreadyHit = false;
    if (Player->Rival != nullptr) {
        RivalPositionOnStart = Player->Rival->Position;
    }
}

void AttackState::Exit() {
    StateWithPlayerAction::Exit();
    Player->ResetHitboxes();
    Player->ResetAttackTransforms();
}

void AttackState::_Tick() {
    // Returning right after Exit keeps a new sample from being applied over the hitboxes just
    // reset.
    if (IsInTransition()) {
        Exit();
        return;
    }
    StateWithPlayerAction::_Tick();
    const Velmor::StateAtTick& sample = StateAtTick();
    Player->ApplyAttackSample(sample);
    // The root motion is in the fighter's own space, so it is rotated into the world before this
    // tick's turn changes the facing.
    Player->Position += quatRotate(Player->Rotation, DeltaPosition());
    if (RotatePlayerTowardsLock) {
        Player->RotatePlayerTowardsLock(Player::RotationSpeed);
    }
}

}  // namespace Velmor
