// The fighter's hits: the attack table from its parts, the hits it lands and those it takes.
#include <stdexcept>
#include <string>

#include "core/EnumNames.h"
#include "core/math/ExtendVector.h"
#include "records/ArmData.h"
#include "records/CannonData.h"
#include "records/UserData.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/Player.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/State.h"
#include "simulation/timeline/ActionData.h"

namespace Velmor {

namespace {

// An attack from the side pushes at 45 degrees off the line between the fighters.
constexpr float QuarterTurn = 0.7853982f;

}  // namespace

// Defense weakens a hit by damage's share of the sum: 20 damage against 20 defense gives 400 / 40
// = 10, and zero defense leaves the damage whole. A zero or NaN sum, or an overflowing square,
// yields 0.
float Player::DamageAfterDefense(float damage, float defense) {
    const float sum = damage + defense;
    if (!(sum > 0.0f)) {
        return 0.0f;
    }
    const float result = damage * damage / sum;
    return std::isfinite(result) && result > 0.0f ? result : 0.0f;
}

// Runs on the attacker. True means the rival accepted the hit, which includes an invincible rival,
// so the touch handler then ends this attack's hitting even though no damage was taken.
bool Player::OnHit(const IHitter& hitter, const btVector3& point, const btVector3&) {
    if (Rival == nullptr || Health <= 0.0f || Rival->Health <= 0.0f || !hitter.IsHitActive()) {
        return false;
    }
    if (Rival->CurrentState != nullptr && !Rival->CurrentState->CanGetHitWith(hitter)) {
        return false;
    }
    const PlayerAction action = hitter.GetPlayerAction();
    const auto entry = attackDataByPlayerAction.find(action);
    if (entry == attackDataByPlayerAction.end()) {
        // No attack record: the content did not give this action an attack, so it cannot hit.
        return false;
    }
    const AttackData& data = entry->second;
    // Points from the rival to this fighter. With the rival at the origin, this fighter at (1, 0,
    // 0) and +y as up, Left turns it to about (0.71, 0, -0.71).
    btVector3 direction = ExtendVector3::Normalized(Position - Rival->Position);
    if (data.Direction == AttackDirection::Left) {
        direction = quatRotate(btQuaternion(ExtendVector3::Up(), QuarterTurn), direction);
    } else if (data.Direction == AttackDirection::Right) {
        direction = quatRotate(btQuaternion(ExtendVector3::Up(), -QuarterTurn), direction);
    }
    Velmor::Hit hit;
    hit.Valid = true;
    hit.Sender = this;
    hit.Other = Rival;
    hit.Tick = Time.CurrentTick;
    hit.PlayerAction = action;
    hit.Position = point;
    hit.Direction = direction;
    // Damage before defense and blocking; the rival's TakeHit reduces it.
    hit.Damage = data.Damage;
    return Hit(hit);
}

bool Player::Hit(Velmor::Hit hit) {
    if (Rival == nullptr || !Rival->TakeHit(hit)) {
        return false;
    }
    // Copied after TakeHit has edited the hit through its reference, so the attacker keeps the
    // reduced damage and the Invincible and Blocked flags.
    lastHit = hit;
    return true;
}

// Runs on the defender and leaves Health alone; the outcome is stored in lastHitTaken for CheckHit
// to report.
bool Player::TakeHit(Velmor::Hit& hit) {
    if (Health <= 0.0f) {
        return false;
    }
    hit.Invincible = IsInvincible();
    if (hit.Invincible) {
        // Returns before lastHitTaken is written, so CheckHit does not report this hit.
        InvincibleHit(hit.Tick);
        return true;
    }
    hit.Damage = DamageAfterDefense(hit.Damage, defense);
    hit.Blocked = false;
    if (IsShielding()) {
        hit.Blocked = true;
        // Blocking scales what defense has left, not the incoming damage.
        hit.Damage *= BlockedDamageFactor;
    }
    lastHitTaken = hit;
    return true;
}

// Called on the invincible defender; the attacker freezes for the same duration.
void Player::InvincibleHit(std::int32_t tick) {
    FreezeFrameLeft = FrameFreezeDuration;
    if (Rival != nullptr) {
        Rival->FreezeFrameLeft = FrameFreezeDuration;
    }
    lastInvincibleHitTick = tick;
}

// Reports a stored hit once by marking it Checked. A further hit taken before the call overwrites
// the earlier one.
bool Player::CheckHit() {
    if (lastHitTaken.Valid && !lastHitTaken.Checked) {
        lastHitTaken.Checked = true;
        return true;
    }
    return false;
}

bool Player::IsHitboxActive(Velmor::Hitbox hitbox) const {
    const auto index = static_cast<std::size_t>(hitbox);
    return index < ActiveHitboxes.size() && ActiveHitboxes[index];
}

// Null when the action has no attack. The pointer dies when SetupAttackData clears the table.
const AttackData* Player::FindAttackData(PlayerAction action) const {
    const auto entry = attackDataByPlayerAction.find(action);
    return entry == attackDataByPlayerAction.end() ? nullptr : &entry->second;
}

const AttackData& Player::AttackDataFor(PlayerAction action) const {
    const auto entry = attackDataByPlayerAction.find(action);
    if (entry == attackDataByPlayerAction.end()) {
        throw std::out_of_range("No attack data for " + std::string(EnumName(action)));
    }
    return entry->second;
}

void Player::SetupAttackData() {
    hitStunState->Prepare(*this);
    // Drops entries of earlier equipment, which the inserts below would not remove.
    attackDataByPlayerAction.clear();
    const Velmor::GameDataHolder& content = GameDataHolder();
    // An arm must be equipped, as it is dereferenced unchecked; the cannon may be absent.
    const ArmData& arm = *userData->EquippedArmData;
    if (arm.AttackData) {
        const PlayerAction action = arm.AttackData->PlayerAction();
        AddAttackData(action, content.GetActionData(action), arm);
    }
    for (const auto& set : arm.AttackSetsData) {
        for (const auto& attack : set->AttacksData) {
            const PlayerAction action = attack->PlayerAction();
            AddAttackData(action, content.GetActionData(Weapon, action), arm);
        }
    }
    if (const CannonData* cannon = userData->EquippedCannonData.get(); cannon && cannon->AttackData) {
        const PlayerAction action = cannon->AttackData->PlayerAction();
        AddAttackData(action, content.GetActionData(action), *cannon);
    }
}

void Player::AddAttackData(PlayerAction action, const ActionData& actionData, const OffensiveItemData& item) {
    // Works on a copy, so the item's multiplier never builds up in the content's record.
    AttackData data = actionData.AttackData;
    data.Damage *= item.DamageMultiplier;
    data.CriticalChance = item.CriticalChance;
    data.CriticalMultiplier = item.CriticalMultiplier;
    data.BleedChance = item.BleedChance;
    data.BleedMultiplierPerSecond = item.BleedMultiplierPerSecond;
    data.BleedDuration = item.BleedDuration;
    // A repeated action replaces its earlier entry, so the cannon, added last, wins over the arm.
    attackDataByPlayerAction.insert_or_assign(action, data);
}

}  // namespace Velmor
