/*
 * Runs one fighter's tick: the input becomes short-lived triggers, the current state is chosen and
 * stepped, then modifiers, hit events and projectiles follow. CurrentState is the hub, since most
 * queries only test its type or flags, and hit and projectile events are appended to its event
 * list. Rival has to be linked before a tick does any work. Triggers and events are measured
 * against the tick number handed in, not a clock, so a restored fighter can run the same ticks
 * again. The movement and chain helpers compute their answers without changing the fighter, apart
 * from the two that rotate it.
 */
#include "simulation/fighter/Player.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/Log.h"
#include "core/math/ExtendMath.h"
#include "core/math/ExtendQuaternion.h"
#include "core/math/ExtendVector.h"
#include "records/UserData.h"
#include "simulation/content/GameDataHolder.h"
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
#include "simulation/states/VictoryState.h"
#include "simulation/states/WakeUpState.h"
#include "simulation/states/WalkState.h"
#include "simulation/world/Game.h"

namespace Velmor {

namespace {

// ManageInput sets five trigger types and SetInputFor keeps one trigger per type, so the list
// normally never grows past this. It is a reserve, not an enforced limit.
constexpr std::size_t MaxTriggers = 5;
// One is enough because the single bleeding object is the only modifier this fighter puts in the
// list.
constexpr std::size_t MaxModifiers = 1;

bool Contains(const std::vector<PlayerAction>& chain, PlayerAction action) {
    return std::find(chain.begin(), chain.end(), action) != chain.end();
}

// Gives the first match, or -1 when the action is absent. In a chain A, B, A, C the second A also
// yields 0, so a caller stepping on from it reaches B again, not C.
std::int32_t IndexIn(const std::vector<PlayerAction>& chain, PlayerAction action) {
    const auto it = std::find(chain.begin(), chain.end(), action);
    return it == chain.end() ? -1 : static_cast<std::int32_t>(it - chain.begin());
}

}  // namespace

// The hitter stores no hit state of its own: it asks the fighter at the moment of the call, so it
// must not outlive the fighter.
bool Player::WeaponHitter::IsHitActive() const {
    return player->IsHitboxActive(Hitbox);
}

// Throws std::logic_error outside an attack, so it is only for use while the fighter's attack
// state is running.
PlayerAction Player::WeaponHitter::GetPlayerAction() const {
    return player->GetPlayerAction();
}

namespace {

// Covers just the parts the constructor dereferences unconditionally. A missing cannon passes,
// because the constructor tests for it separately.
const UserData& CheckedRecord(const std::shared_ptr<const UserData>& data) {
    if (!data) {
        throw std::invalid_argument("A fighter needs its player record");
    }
    if (!data->MechData || !data->EquippedArmData) {
        throw std::invalid_argument("The player record " + std::to_string(data->Id) +
                                    " has no mech or no arm");
    }
    return *data;
}

}  // namespace

// Members are built in declaration order, not in the order of this list. The emissions manager
// therefore receives *this before userData, Game and the chains are filled, and its constructor
// must not read them.
Player::Player(Velmor::Game& game, std::shared_ptr<const Velmor::UserData> data)
    : idleState(std::make_unique<IdleState>()),
      wakeUpState(std::make_unique<WakeUpState>()),
      knockDownState(std::make_unique<KnockDownState>()),
      blockStunState(std::make_unique<BlockStunState>()),
      hitStunState(std::make_unique<HitStunState>()),
      walkState(std::make_unique<WalkState>()),
      dashState(std::make_unique<DashState>()),
      attackState(std::make_unique<AttackState>()),
      loseState(std::make_unique<LoseState>()),
      victoryState(std::make_unique<VictoryState>()),
      blockStartState(std::make_unique<BlockStartState>()),
      blockState(std::make_unique<BlockState>()),
      grabStartState(std::make_unique<GrabStartState>()),
      grabState(std::make_unique<GrabState>()),
      grabReceiveState(std::make_unique<GrabReceiveState>()),
      grabWhiffState(std::make_unique<GrabWhiffState>()),
      grabTechState(std::make_unique<GrabTechState>()),
      knockDownDeadState(std::make_unique<KnockDownDeadState>()),
      bleedingModifier(std::make_unique<BleedingModifier>()),
      EmissionsManager(std::make_unique<Velmor::EmissionsManager>(*this)),
      userData(std::move(data)) {
    // Has to come before any read of the record. The reference stays valid because userData shares
    // ownership of the record for the fighter's whole life.
    const Velmor::UserData& record = CheckedRecord(userData);
    triggers.reserve(MaxTriggers);
    Modifiers.reserve(MaxModifiers);
    toRemoveModifier.reserve(MaxModifiers);
    Game = &game;
    Id = record.Id;
    Health = TotalHealth = record.MechData->HitPoints;
    // A NaN health would compare false with every "<= 0" test, so the fighter could never die, and
    // an infinite one could not be worn down. Both become 0, which counts as dead from the start.
    if (!std::isfinite(Health)) {
        Health = TotalHealth = 0.0f;
    }
    Weapon = record.EquippedArmData->Weapon;
    defense = record.Defense();
    lightAttacks = record.EquippedArmData->LightAttackChain();
    heavyAttacks = record.EquippedArmData->HeavyAttackChain();
    // Without a cannon the ranged chain stays empty, and GetNextAttack then answers None for a
    // ranged trigger.
    if (record.EquippedCannonData) {
        rangedAttacks = record.EquippedCannonData->RangedAttackChain();
    }
    // The loop includes Hitbox::Size itself, hence the extra slot. Hitter() indexes by the enum
    // value, so entries must stay in enum order, and the exact reserve keeps their addresses fixed
    // while the list fills.
    hitters.reserve(static_cast<std::size_t>(Hitbox::Size) + 1);
    for (std::int32_t h = 0; h <= static_cast<std::int32_t>(Hitbox::Size); ++h) {
        hitters.emplace_back(*this, static_cast<Velmor::Hitbox>(h));
    }
    // Files each state object under its own Name, so StateNamed can find it by index. A name
    // without an object keeps its null entry. A new state class has to be added here as well as to
    // the initializer list.
    for (State* state : std::initializer_list<State*>{
             idleState.get(), wakeUpState.get(), knockDownState.get(), blockStunState.get(),
             hitStunState.get(), walkState.get(), dashState.get(), attackState.get(), loseState.get(),
             victoryState.get(), blockStartState.get(), blockState.get(), grabStartState.get(),
             grabState.get(), grabReceiveState.get(), grabWhiffState.get(), grabTechState.get(),
             knockDownDeadState.get()}) {
        statesByName[static_cast<std::size_t>(state->Name)] = state;
    }
    // Comes last so the state starts on a fully set up fighter. Tick uses CurrentState without a
    // null check, so a state must be in place before the first tick.
    StartState(*idleState);
}

// Defined here because the header only forward-declares the state classes, and unique_ptr needs
// the complete types to delete them.
Player::~Player() = default;

State* Player::StateNamed(PlayerStateName name) const {
    // A negative enum value turns into a huge index, so the one bound check rejects it too.
    const auto index = static_cast<std::size_t>(name);
    return index < statesByName.size() ? statesByName[index] : nullptr;
}

const Velmor::GameDataHolder& Player::GameDataHolder() const {
    return Game->GameDataHolder();
}

// ---- the tick --------------------------------------------------------------------------

void Player::Tick(const Gameplay::GameTime& time, const GameInput& input, const RandomTickValues& randomIn) {
    // Cleared before the rival check, so even a tick that does nothing else leaves no correction
    // from the tick before.
    totalCorrection = btVector3(0.0f, 0.0f, 0.0f);
    if (Rival == nullptr) {
        return;
    }
    // Time must be set before the triggers are handled: both their expiry and their new deadlines
    // are computed from Time.CurrentTick.
    Time = time;
    Input = input;
    random = randomIn;
    // Listeners get a copy in the holder and may rewrite it. The result is copied back before
    // ManageInput, so triggers come from the rewritten input.
    if (OnTick.HasListeners()) {
        inputHolder.Input = Input;
        OnTick.Raise(inputHolder);
        Input = inputHolder.Input;
    }
    ExpireTriggers();
    ManageInput();

    // Input was already read above, so buttons pressed during a freeze still leave triggers,
    // though these keep ageing. An external freeze does not use up FreezeFrameLeft; those ticks
    // remain to be served afterwards.
    if (FreezeFrameLeft != 0 || ExternallyFrozen) {
        if (!ExternallyFrozen) {
            --FreezeFrameLeft;
        }
        // Moving the start along with the current tick keeps the state's elapsed time still. With
        // start 100 and current 110 it is 10; the next frozen tick makes them 101 and 111, again
        // 10.
        CurrentState->startTick += 1;
        CurrentState->currentTick = Time.CurrentTick;
    } else {
        // Selection runs before the step, so a state entered on this tick is also stepped on this
        // tick.
        ManageState();
        CurrentState->Tick();
    }
    // These three run during a freeze too, so bleeding and projectiles go on. They follow the
    // state step because the last two append to the event list of whichever state is now current.
    ManagerModifiers();
    RaiseHitEvents(time);
    ManageEmissions(time);
}

void Player::ManagerModifiers() {
    toRemoveModifier.clear();
    for (Modifier* modifier : Modifiers) {
        Log::Debug("ticking modifier");
        modifier->Tick();
        if (modifier->Finished) {
            toRemoveModifier.push_back(modifier);
        }
    }
    // Removal waits until the loop above is done, since erasing from Modifiers while iterating
    // over it would invalidate the iteration.
    for (Modifier* modifier : toRemoveModifier) {
        std::erase(Modifiers, modifier);
    }
}

void Player::ManageEmissions(const Gameplay::GameTime& time) {
    // Added before the manager's Tick, so a projectile released by the state this tick is handed
    // over in time for that same tick.
    for (const Simulation::EmissionData& emission : CurrentState->Emissions()) {
        EmissionsManager->Add(time, emission);
    }
    EmissionsManager->Tick(time);
    const std::vector<PlayerEventData>& emissionEvents = EmissionsManager->Events();
    std::vector<PlayerEventData>& events = CurrentState->Events();
    events.insert(events.end(), emissionEvents.begin(), emissionEvents.end());
}

void Player::StartBleeding(float energyPerSecond, std::int32_t duration) {
    const bool running = std::any_of(Modifiers.begin(), Modifiers.end(), [](const Modifier* m) {
        return dynamic_cast<const BleedingModifier*>(m) != nullptr;
    });
    // A second bleed during a running one is dropped: it neither extends the duration nor raises
    // the rate.
    if (running) {
        return;
    }
    // The one object is reused for each bleed, so its owner and numbers are set afresh before
    // Enter, and it joins the list last.
    bleedingModifier->Initialize(*this);
    bleedingModifier->PreInitialize(energyPerSecond, duration);
    bleedingModifier->Enter();
    Modifiers.push_back(bleedingModifier.get());
}

void Player::CheckModifiers(const std::vector<ModifierSnapshot>& snapshots) {
    for (const ModifierSnapshot& snapshot : snapshots) {
        if (snapshot.Name != PlayerModifierName::Bleeding) {
            // A value outside the enum has no name, so its number goes into the message instead.
            const std::string_view name = EnumName(snapshot.Name);
            throw std::invalid_argument("Unknown modifier: " +
                                        (name.empty()
                                             ? std::to_string(static_cast<std::int32_t>(snapshot.Name))
                                             : std::string(name)));
        }
    }
}

void Player::SyncModifiers(const std::vector<ModifierSnapshot>& snapshots) {
    // Checked before the list is cleared, so a throw leaves the running modifiers untouched.
    CheckModifiers(snapshots);
    Modifiers.clear();
    for (const ModifierSnapshot& snapshot : snapshots) {
        // Restored onto this fighter even if it never bled before.
        bleedingModifier->Initialize(*this);
        bleedingModifier->SyncSnapshot(snapshot);
        // Two bleeding snapshots share the one object: the later values win, and it is listed
        // once. A second entry would make it tick twice per tick.
        if (std::find(Modifiers.begin(), Modifiers.end(), bleedingModifier.get()) == Modifiers.end()) {
            Modifiers.push_back(bleedingModifier.get());
        }
    }
}

// Raises each recent hit again on every tick of its window, with the original start time. A hit on
// tick 200 is raised up to tick 259 and no longer on 260.
void Player::RaiseHitEvents(const Gameplay::GameTime& time) {
    std::vector<PlayerEventData>& events = CurrentState->Events();
    const std::int32_t now = time.CurrentTick;
    // Tick 0 is the field's initial value and means no such hit yet, so it must not raise an event
    // in the first ticks.
    if (lastInvincibleHitTick >= 1 && now - lastInvincibleHitTick <= EventRepeatTicks) {
        PlayerEventData event;
        event.Name = PlayerEventName::InvincibleHit;
        event.StartTime = Gameplay::GameTime::TickTime(lastInvincibleHitTick);
        event.Position = Position;
        // Only the tick of an invincible hit is stored, so position and direction come from where
        // the fighter stands now.
        event.Direction = -Forward();
        events.push_back(event);
    }
    const auto addHit = [&](const Velmor::Hit& hit, PlayerEventName name, bool blocked) {
        PlayerEventData event;
        event.Name = name;
        event.PlayerAction = hit.PlayerAction;
        event.StartTime = Gameplay::GameTime::TickTime(hit.Tick);
        event.Position = hit.Position;
        event.Direction = hit.Direction;
        event.HitBlocked = blocked;
        event.HitDamage = hit.Damage;
        events.push_back(event);
        // The critical event is a second copy with the same data, added after the plain one. A
        // blocked critical raises none.
        if (hit.Critical && !hit.Blocked) {
            event.Name = PlayerEventName::Critical;
            events.push_back(event);
        }
    };
    // The attacker's Hit event always says unblocked and is left out when the target was
    // invincible; the block flag travels on the HitTaken event.
    if (lastHit.Valid && !lastHit.Invincible && now - lastHit.Tick <= EventRepeatTicks) {
        addHit(lastHit, PlayerEventName::Hit, false);
    }
    if (lastHitTaken.Valid && now - lastHitTaken.Tick <= EventRepeatTicks) {
        addHit(lastHitTaken, PlayerEventName::HitTaken, lastHitTaken.Blocked);
    }
}

// ---- input and triggers ----------------------------------------------------------------

void Player::ExpireTriggers() {
    // Strictly less, so a trigger still counts on its expiration tick. One set on tick 100 for 13
    // ticks expires at 113 and is dropped on 114.
    std::erase_if(triggers, [this](const Trigger& t) { return t.Expiration < Time.CurrentTick; });
}

void Player::ManageInput() {
    // A tick without input adds no trigger, but those already held stay until they expire.
    if (!Input.Present) {
        return;
    }
    // Win and Lose end the battle through health alone and skip all other input of the tick. Rival
    // is not null here because Tick returns early without one.
    if (Input.Win) {
        SetHealth(*Rival, 0.0f);
        return;
    }
    if (Input.Lose) {
        SetHealth(*this, 0.0f);
        return;
    }
    if (Input.AttackLeft) {
        SetInputFor({TriggerType::AttackLeft, 0, PlayerAction::None}, AttackInputDuration);
    }
    if (Input.AttackRight) {
        SetInputFor({TriggerType::AttackRight, 0, PlayerAction::None}, AttackInputDuration);
    }
    if (Input.Dash()) {
        // A forward dash close to and facing the rival turns into a grab attempt. Any other dash
        // keeps its direction in the trigger's action.
        if (Input.MoveAction == PlayerAction::DashForward && InGrabZone()) {
            SetInputFor({TriggerType::Grab, 0, PlayerAction::None}, GrabInputDuration);
        } else {
            SetInputFor({TriggerType::Dash, 0, Input.MoveAction}, DashInputDuration);
        }
    }
    if (Input.AttackRanged) {
        SetInputFor({TriggerType::AttackRanged, 0, PlayerAction::None}, AttackInputDuration);
    }
}

// Keeps at most one trigger per type, newest first. Repeating an input moves it to the front with
// a fresh deadline, so within one tick the input handled last in ManageInput ends up first.
void Player::SetInputFor(Trigger trigger, std::int32_t ticks) {
    const auto same = std::find_if(triggers.begin(), triggers.end(),
                                   [&](const Trigger& t) { return t.TriggerType == trigger.TriggerType; });
    if (same != triggers.end()) {
        triggers.erase(same);
    }
    trigger.Expiration = Time.CurrentTick + ticks;
    triggers.insert(triggers.begin(), trigger);
}

void Player::SetHealth(Velmor::Player& player, float health) {
    player.Health = health;
}

// ---- attack chains ---------------------------------------------------------------------

const std::vector<PlayerAction>& Player::GetAttackChain(bool isHeavy, bool isRanged) const {
    // Heavy wins if both flags are set, and neither flag means light.
    if (isHeavy) {
        return heavyAttacks;
    }
    return isRanged ? rangedAttacks : lightAttacks;
}

// Continues the running chain when possible, else starts the requested one. With a light chain A,
// B, C, a light trigger in A's combo window gives B, while a heavy trigger gives the first heavy
// attack.
PlayerAction Player::GetNextAttack(const Trigger& trigger) const {
    const std::vector<PlayerAction>& chain = GetAttackChain(trigger.TriggerType == TriggerType::AttackRight,
                                                            trigger.TriggerType == TriggerType::AttackRanged);
    // The content keeps every chain non-empty; an empty one starts no attack.
    if (chain.empty()) {
        return PlayerAction::None;
    }
    if (const auto* attack = As<AttackState>(CurrentState)) {
        const PlayerAction running = attack->PlayerAction;
        const std::vector<PlayerAction>& runningChain =
            GetAttackChain(IsHeavyAttack(running), IsRangedAttack(running));
        // Compares addresses: GetAttackChain returns references to the fighter's own lists, so
        // only the very same chain matches, not one with equal contents. Returning copies there
        // would break this test.
        if (&runningChain == &chain && CanCombo()) {
            const std::int32_t index = IndexIn(chain, running);
            // A combo window on a chain's last attack starts the chain over.
            if (index >= 0 && index + 1 < static_cast<std::int32_t>(chain.size())) {
                return chain[static_cast<std::size_t>(index + 1)];
            }
        }
    }
    return chain.front();
}

// An action found in several chains gets its place in the heavy chain first, then light, then
// ranged. The result is -1 if no chain has it.
std::int32_t Player::GetAttackIndex(PlayerAction action) const {
    for (const auto* chain : {&heavyAttacks, &lightAttacks, &rangedAttacks}) {
        const std::int32_t index = IndexIn(*chain, action);
        if (index >= 0) {
            return index;
        }
    }
    return -1;
}

bool Player::IsLight(PlayerAction action) const {
    return Contains(lightAttacks, action);
}
bool Player::IsHeavy(PlayerAction action) const {
    return Contains(heavyAttacks, action);
}
bool Player::IsRanged(PlayerAction action) const {
    return Contains(rangedAttacks, action);
}

// ---- movement --------------------------------------------------------------------------

btVector3 Player::Forward() const {
    return quatRotate(Rotation, ExtendVector3::Forward());
}

void Player::RotatePlayerTowardsLock(float speed) {
    if (Rival != nullptr) {
        RotatePlayerTowardsPosition(speed, Rival->Position);
    }
}

void Player::RotatePlayerTowardsPosition(float speed, const btVector3& lookPosition) {
    // Height is taken out, so a position straight above or below counts as no distance and gives
    // no heading to turn to.
    const btVector3 flat = btVector3(lookPosition.x(), Position.y(), lookPosition.z()) - Position;
    // Written as a negation so a NaN length also leaves the rotation unchanged.
    if (!(flat.length() > 0.01f)) {
        return;
    }
    const btQuaternion target = ExtendQuaternion::LookRotation(lookPosition - Position);
    // Covers a fraction of the remaining turn on each call, so the rotation slows as it nears the
    // target. The product of speed and tick length must stay at or below 1 to avoid overshooting.
    Rotation = slerp(Rotation, target, speed * Gameplay::GameTime::TimePerTickInSeconds);
}

// Returns the displacement to add, not the new position.
btVector3 Player::PredictMovePosition(float distance, const btVector3& center, const btVector3& direction,
                                      const btVector3& position, const btQuaternion& rotation) {
    const btVector3 zero(0.0f, 0.0f, 0.0f);
    if (!std::isfinite(distance) || !ExtendVector3::IsFinite(direction)) {
        return zero;
    }
    // Any z selects the straight step, even with x set. The direction is not normalised, so its
    // length scales the distance.
    if (direction.z() != 0.0f) {
        const btVector3 step = distance * quatRotate(rotation, direction);
        return ExtendVector3::IsFinite(step) ? step : zero;
    }
    if (direction.x() == 0.0f) {
        return zero;
    }
    const btVector3 offset = position - center;
    const float radius = offset.length();
    // On the centre there is no circle to walk along.
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        return zero;
    }
    // Arc length over radius gives the angle in radians, and only the sign of x matters. With
    // distance 0.5, radius 2 and x = 1 it is -0.25: an offset of (0, 0, -2) turns to about (0.49,
    // 0, -1.94), a displacement of (0.49, 0, 0.06).
    const float angle = -ExtendMath::Sign(direction.x()) * distance / radius;
    const btQuaternion q(ExtendVector3::Up(), angle);
    const btVector3 result = center + quatRotate(q, offset) - position;
    return ExtendVector3::IsFinite(result) ? result : zero;
}

PlayerAction Player::GetPlayerAction() const {
    const auto* attack = As<AttackState>(CurrentState);
    if (attack == nullptr) {
        throw std::logic_error("Should not be calling this if current state is not attack");
    }
    return attack->PlayerAction;
}

// ---- queries ---------------------------------------------------------------------------

bool Player::IsStateFinishedOrMissing() const {
    return CurrentState == nullptr || CurrentState->Finished;
}
bool Player::IsIdle() const {
    return Is<IdleState>(CurrentState);
}
bool Player::IsAttacking() const {
    return Is<AttackState>(CurrentState);
}
bool Player::IsIdleOrEnded() const {
    return IsStateFinishedOrMissing() || IsIdle();
}
bool Player::StateEnded() const {
    return IsStateFinishedOrMissing();
}
// Being in the lose or victory state is not enough: it must also have played out.
bool Player::HasEnded() const {
    return (Is<LoseState>(CurrentState) || Is<VictoryState>(CurrentState)) && CurrentState->Finished;
}
bool Player::IsBlock() const {
    return Is<BlockStartState>(CurrentState) || Is<BlockState>(CurrentState);
}
bool Player::IsShielding() const {
    return CurrentState != nullptr && CurrentState->IsShielding();
}
bool Player::IsInvincible() const {
    return CurrentState != nullptr && CurrentState->IsInvincible();
}
bool Player::canGetHitWith(const IHitter& hitter) const {
    return CurrentState == nullptr || CurrentState->CanGetHitWith(hitter);
}

bool Player::CanCombo() const {
    const auto* attack = As<AttackState>(CurrentState);
    return attack != nullptr && attack->CanCombo();
}

bool Player::CanComboBy(TriggerType trigger) const {
    const auto* attack = As<AttackState>(CurrentState);
    return attack != nullptr && attack->CanCancelBy(trigger);
}

bool Player::CanAttack(TriggerType trigger) const {
    // One grenade at a time: none while the last one still flies, lies or blasts.
    if (trigger == TriggerType::AttackRanged && EmissionsManager->HasActiveGrenade()) {
        return false;
    }
    if (CurrentState == nullptr || CurrentState->Finished) {
        return true;
    }
    // An unfinished state gives way either because it allows attacks to interrupt it, or because
    // it is an attack that this particular trigger may cancel.
    return CurrentState->AttackInterruptible() || CanComboBy(trigger);
}

bool Player::CanDash() const {
    return IsStateFinishedOrMissing() || CurrentState->Interruptible();
}

bool Player::CanStartGrab() const {
    const bool free = IsStateFinishedOrMissing() || CurrentState->Interruptible();
    // Excluding the grab start state keeps a grab from restarting itself.
    return free && !Is<GrabStartState>(CurrentState) && InGrabZone();
}

bool Player::InGrabZone() const {
    if (Rival == nullptr) {
        return false;
    }
    const btVector3 toRival = Rival->Position - Position;
    // The limit itself is outside the zone, and the negated test also rejects a NaN distance.
    if (!(toRival.length() < GrabDistanceThreshold)) {
        return false;
    }
    const float angle = ExtendVector3::SignedAngle(Forward(), toRival, ExtendVector3::Up());
    // The sign of the angle is dropped, so the zone reaches equally far to the left and right of
    // the facing.
    return std::fabs(angle) < GrabAngleThreshold;
}

// True when both fighters start a grab at once, or the rival has already moved on to its tech
// state.
bool Player::GrabTeched() const {
    return Is<GrabStartState>(CurrentState) && Rival != nullptr &&
           (Is<GrabStartState>(Rival->CurrentState) || Is<GrabTechState>(Rival->CurrentState));
}

bool Player::RivalStunned() const {
    return Rival != nullptr && Is<StuntStateBase>(Rival->CurrentState);
}

bool Player::CanReceiveGrab() const {
    return CurrentState == nullptr || !(Is<GrabReceiveState>(CurrentState) ||
                                        Is<KnockDownState>(CurrentState) || Is<WakeUpState>(CurrentState));
}

bool Player::CanGrab() const {
    // Succeeded can be read from the member because each state has just one object, so
    // grabStartState is the current state here.
    return Is<GrabStartState>(CurrentState) && CurrentState->Finished && grabStartState->Succeeded;
}

bool Player::GrabSucceeded() const {
    // InGrabZone must stay first: it is false without a rival, which protects the Rival
    // dereferences further along.
    return InGrabZone() && !GrabTeched() && !RivalStunned() && !Rival->IsInvincible() &&
           Rival->CanReceiveGrab();
}

bool Player::IsDeadInterruptible() const {
    // By name, not by class tests: a knock-down-dead state is a knock-down state too.
    if (CurrentState == nullptr) {
        return true;
    }
    // The listed states must run to their end even when health is gone; any other state may be cut
    // short.
    switch (CurrentState->Name) {
        case PlayerStateName::KnockDownDead:
        case PlayerStateName::KnockDown:
        case PlayerStateName::GrabReceive:
        case PlayerStateName::Lose:
        case PlayerStateName::Victory:
            return false;
        default:
            return true;
    }
}

bool Player::GameEnded() const {
    // Either fighter's health at or below 0 is enough, which is also how the Win and Lose inputs
    // take effect.
    return Health <= 0.0f || (Rival != nullptr && Rival->Health <= 0.0f);
}

}  // namespace Velmor
