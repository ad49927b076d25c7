#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btVector3.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/EnumNames.h"
#include "core/RingBuffer.h"
#include "core/gameplay/GameInput.h"
#include "core/gameplay/GameTime.h"
#include "core/gameplay/Hitbox.h"
#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerStateName.h"
#include "core/gameplay/PlayerWeapon.h"
#include "core/gameplay/TriggerType.h"
#include "records/AttackData.h"
#include "simulation/fighter/Event.h"
#include "simulation/fighter/FighterBody.h"
#include "simulation/fighter/Hit.h"
#include "simulation/fighter/IHitter.h"
#include "simulation/fighter/InputHolder.h"
#include "simulation/fighter/Trigger.h"
#include "simulation/fighter/VisualHistory.h"
#include "simulation/fighter/VisualState.h"
#include "simulation/modifiers/ModifierSnapshot.h"
#include "simulation/physics/CollisionPair.h"
#include "simulation/snapshots/PlayerMemory.h"
#include "simulation/snapshots/PlayerSnapshot.h"
#include "simulation/world/RandomTickValues.h"

namespace Velmor {

class Game;
class GameDataHolder;
class UserData;
class OffensiveItemData;
class ActionData;
struct StateAtTick;
class State;
class IdleState;
class WakeUpState;
class KnockDownState;
class KnockDownDeadState;
class BlockStunState;
class HitStunState;
class WalkState;
class DashState;
class AttackState;
class LoseState;
class VictoryState;
class BlockStartState;
class BlockState;
class GrabStartState;
class GrabState;
class GrabReceiveState;
class GrabWhiffState;
class GrabTechState;
class Modifier;
class BleedingModifier;
class EmissionsManager;

// One simulated fighter: turns each tick's input into triggers, selects and steps its state,
// carries its colliders and applies the hits it takes.
class Player {
public:
    using InputHolder = Velmor::InputHolder;

    // One hit volume of the fighter seen as a hitter.
    class WeaponHitter : public IHitter {
    public:
        WeaponHitter(Velmor::Player& player, Velmor::Hitbox hitbox) : player(&player), Hitbox(hitbox) {}
        bool IsHitActive() const override;
        PlayerAction GetPlayerAction() const override;

        Velmor::Player* player;
        Velmor::Hitbox Hitbox;
    };

    static constexpr float MaxPlayedEventLifeTime = 3.0f;
    static constexpr float GrabDistanceThreshold = 1.2f;
    static constexpr std::int32_t AttackInputDuration = 13;
    static constexpr std::int32_t DashInputDuration = 13;
    static constexpr std::int32_t GrabInputDuration = 13;
    static constexpr float GrabAngleThreshold = 40.0f;
    static constexpr float RotationSpeed = 20.0f;
    static constexpr float WalkSpeed = 2.0f;
    static constexpr float WalkBackSpeed = 1.7f;
    static constexpr float WalkAnimationSpeed = 1.0f;
    static constexpr float DashAnimationSpeed = 1.0f;
    static constexpr std::int32_t FrameFreezeDuration = 14;
    static constexpr std::int32_t EndFreezeFrameDuration = 28;
    // What of a hit's damage a guard lets through.
    static constexpr float BlockedDamageFactor = 0.1f;
    // The knock-back of a fighter knocked down dead by anything but the end of a grab.
    static constexpr float KnockDownDeadFactor = 0.2f;
    // Events older than this many ticks are no longer raised again.
    static constexpr std::int32_t EventRepeatTicks = 59;

    // Reads the record once: id, health, weapon, defence and the attack chains. Throws
    // std::invalid_argument for a missing record, mech or arm (a missing cannon only means
    // no ranged attack).
    Player(Velmor::Game& game, std::shared_ptr<const Velmor::UserData> data);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    std::int32_t Id = 0;
    btVector3 Position{0.0f, 0.0f, 0.0f};
    btQuaternion Rotation = btQuaternion::getIdentity();
    bool Remote = false;
    float Health = 0.0f;
    float TotalHealth = 0.0f;
    PlayerWeapon Weapon = PlayerWeapon::Fist;
    std::int32_t CurrentCombo = 0;
    std::int32_t FreezeFrameLeft = 0;
    bool Holding = false;
    Vector2 InputAxis2D;
    Player* Rival = nullptr;
    bool ExternallyFrozen = false;
    Gameplay::GameTime Time{0};
    GameInput Input;
    State* CurrentState = nullptr;
    std::int32_t DashInvincibilityStart = 0;
    std::int32_t DashInvincibilityDuration = 0;
    bool CanTakeDamage = true;
    Velmor::Game* Game;

    Event<InputHolder&> OnTick;
    Event<State*, State*> OnStateChange;

    // Hit volumes and hits.
    std::array<bool, 4> ActiveHitboxes{};
    bool AlreadyHit = false;
    Velmor::Hit lastHit;
    Velmor::Hit lastHitTaken;
    std::int32_t lastInvincibleHitTick = 0;

    // The one object of every state.
    std::unique_ptr<IdleState> idleState;
    std::unique_ptr<WakeUpState> wakeUpState;
    std::unique_ptr<KnockDownState> knockDownState;
    std::unique_ptr<BlockStunState> blockStunState;
    std::unique_ptr<HitStunState> hitStunState;
    std::unique_ptr<WalkState> walkState;
    std::unique_ptr<DashState> dashState;
    std::unique_ptr<AttackState> attackState;
    std::unique_ptr<LoseState> loseState;
    std::unique_ptr<VictoryState> victoryState;
    std::unique_ptr<BlockStartState> blockStartState;
    std::unique_ptr<BlockState> blockState;
    std::unique_ptr<GrabStartState> grabStartState;
    std::unique_ptr<GrabState> grabState;
    std::unique_ptr<GrabReceiveState> grabReceiveState;
    std::unique_ptr<GrabWhiffState> grabWhiffState;
    std::unique_ptr<GrabTechState> grabTechState;
    std::unique_ptr<KnockDownDeadState> knockDownDeadState;

    // Timed modifiers: the running ones in start order, and the one bleeding object.
    std::vector<Modifier*> Modifiers;
    std::unique_ptr<BleedingModifier> bleedingModifier;
    // The fighter's projectiles.
    std::unique_ptr<Velmor::EmissionsManager> EmissionsManager;

    void Tick(const Gameplay::GameTime& time, const GameInput& input, const RandomTickValues& random);
    void StartState(State& state);

    // The visual history, which is not rolled back, and the snapshots, which are.
    using VisualState = Velmor::VisualState;
    using VisualStateTransform = Velmor::VisualStateTransform;
    static constexpr std::size_t StateHistoryCapacity = VisualHistory::Capacity;
    // The newest recorded ticks, newest first.
    VisualHistory StateHistory;
    // The whole simulated fighter; the lists are new, so the snapshot stays as it is.
    PlayerSnapshot Snapshot() const;
    // What the next ticks read beyond the snapshot, for the world's own rollback.
    PlayerMemory Memory() const;
    // Puts the fighter back as the snapshot says; no state Exit or Enter runs. What the record
    // does not hold keeps its value until RebuildUnsent or RestoreMemory sets it, which the
    // world does for both fighters right after. Throws std::invalid_argument for a state or
    // modifier name it has no object for (a snapshot checked by GameStateValidator never has one).
    void SyncSnapshot(const PlayerSnapshot& snapshot, const Gameplay::GameTime& time);
    // After a restore from a record alone (bytes from a peer or a replay): every value the
    // record does not hold is set from what it does hold, so the fighter continues the same way
    // whatever it held before. Runs once both fighters are restored: a fighter knocked down
    // dead is thrown away from its rival's restored position.
    void RebuildUnsent();
    // After RebuildUnsent, for a record kept whole (a replay's): a fighter knocked down dead
    // takes the throw the record holds, which the wire form leaves out and a rebuild from the
    // positions only comes near, so it slides exactly as it did. A record without one (a peer's)
    // changes nothing. GameStateValidator::ValidateKeptThrow has passed the record.
    void KeepRecordedThrow(const StateSnapshot& recorded);
    // After a restore of the world's own save: the values exactly as they were.
    void RestoreMemory(const PlayerMemory& memory);
    State& SyncStateSnapshot(const StateSnapshot& snapshot);
    // The state object of a name; null for a name no fighter plays (OutOfStamina) or that is no
    // state at all.
    State* StateNamed(PlayerStateName name) const;
    void readTriggers(const std::vector<TriggerSnapshot>& snapshots);
    // Records this tick's visual state; called by the world at the end of every tick.
    void ManageStateTick() { StateHistory.Record(*this); }
    // A restored snapshot carried health at or below 0; never cleared.
    bool ConfirmedDead() const { return confirmedDead; }

    // Starts bleeding unless it already runs.
    void StartBleeding(float energyPerSecond, std::int32_t duration);
    // Replaces the running modifiers with restored ones, each owned by this fighter. The whole
    // list is checked first: an unknown name throws std::invalid_argument("Unknown modifier: "
    // + name) and changes nothing.
    void SyncModifiers(const std::vector<ModifierSnapshot>& snapshots);
    // Throws as SyncModifiers does for a name that is no modifier.
    static void CheckModifiers(const std::vector<ModifierSnapshot>& snapshots);

    // Input and triggers.
    void SetInputFor(Trigger trigger, std::int32_t ticks);
    const std::vector<Trigger>& Triggers() const { return triggers; }

    // Attack chains.
    PlayerAction GetNextAttack(const Trigger& trigger) const;
    const std::vector<PlayerAction>& GetAttackChain(bool isHeavy, bool isRanged) const;
    std::int32_t GetAttackIndex(PlayerAction action) const;
    // The equipped parts' chains, copied once: the same list objects for the whole battle.
    const std::vector<PlayerAction>& LightAttacks() const { return lightAttacks; }
    const std::vector<PlayerAction>& HeavyAttacks() const { return heavyAttacks; }
    const std::vector<PlayerAction>& RangedAttacks() const { return rangedAttacks; }
    bool IsLight(PlayerAction action) const;
    bool IsHeavy(PlayerAction action) const;
    bool IsRanged(PlayerAction action) const;
    bool IsHeavyAttack(PlayerAction action) const { return IsHeavy(action); }
    bool IsRangedAttack(PlayerAction action) const { return IsRanged(action); }

    // Movement.
    void RotatePlayerTowardsLock(float speed);
    void RotatePlayerTowardsPosition(float speed, const btVector3& lookPosition);
    // A movement step: straight along the facing for a direction with z, else an arc of
    // length distance around center. Degenerate input gives no movement.
    static btVector3 PredictMovePosition(float distance, const btVector3& center, const btVector3& direction,
                                         const btVector3& position, const btQuaternion& rotation);
    btVector3 Forward() const;
    btVector3 FloorPosition() const { return {Position.x(), floorY, Position.z()}; }
    float floorY = 0.0f;
    // The body sphere's radius ("PlayerCollider").
    float BodyRadius() const { return bodyRadius; }

    // The running attack's action; throws outside an attack.
    PlayerAction GetPlayerAction() const;

    // Queries.
    bool IsIdle() const;
    bool IsAttacking() const;
    bool IsIdleOrEnded() const;
    bool StateEnded() const;
    bool HasEnded() const;
    bool IsBlock() const;
    bool IsShielding() const;
    bool IsInvincible() const;
    bool canGetHitWith(const IHitter& hitter) const;
    bool CanCombo() const;
    bool CanComboBy(TriggerType trigger) const;
    bool CanAttack(TriggerType trigger) const;
    bool CanDash() const;
    bool CanStartGrab() const;
    bool InGrabZone() const;
    bool GrabTeched() const;
    bool RivalStunned() const;
    bool CanReceiveGrab() const;
    bool CanGrab() const;
    bool GrabSucceeded() const;
    bool IsDeadInterruptible() const;
    bool Dead() const { return Health <= 0.0f; }
    bool GameEnded() const;

    // Collision and hits.
    // Builds the colliders in the world's two spaces and finds the floor height.
    void SetupPhysics(Physics::CollisionSpace& attackSpace, Physics::CollisionSpace& moveSpace);
    // Only floor entries stop the floor ray.
    static bool RayCastFilter(const Physics::Collidable& entry);
    // The attack table from the equipped arm and cannon: copies of the timelines' attack records
    // scaled by the part's numbers; the content's records stay unchanged.
    void SetupAttackData();
    void AddAttackData(PlayerAction action, const ActionData& actionData, const OffensiveItemData& item);
    void UpdateColliders();
    void ResolvePhysics();
    bool OnHit(const IHitter& hitter, const btVector3& point, const btVector3& normal);
    bool Hit(Velmor::Hit hit);
    // May change the record: damage after defence and guard, blocked and invincible flags.
    bool TakeHit(Velmor::Hit& hit);
    void InvincibleHit(std::int32_t tick);
    bool CheckHit();
    bool IsHitboxActive(Velmor::Hitbox hitbox) const;
    void ResetHitboxes() { ActiveHitboxes.fill(false); }
    // The attack state's per-tick placement of the hit volumes from its timeline sample.
    void ApplyAttackSample(const Velmor::StateAtTick& sample);
    // Its node placement alone.
    void PlaceAttackNodes(const Velmor::StateAtTick& sample);
    // Every hand, hurtbox and hitbox node back to the default transform.
    void ResetAttackTransforms();
    const WeaponHitter& Hitter(Velmor::Hitbox hitbox) const {
        return hitters[static_cast<std::size_t>(hitbox)];
    }
    // The attack table entry; throws for an action the fighter has no attack for.
    const AttackData& AttackDataFor(PlayerAction action) const;
    // The attack table entry, or null.
    const AttackData* FindAttackData(PlayerAction action) const;
    const btVector3& TotalCorrection() const { return totalCorrection; }
    FighterBody* Body() { return body.get(); }
    const FighterBody* Body() const { return body.get(); }

    const Velmor::GameDataHolder& GameDataHolder() const;
    const Velmor::UserData& GetUserData() const { return *userData; }
    // The sum of the equipped defensive parts' defence.
    float Defense() const { return defense; }

    // Damage after defence: damage^2 / (damage + defence), 0 when that is not a positive
    // finite number.
    static float DamageAfterDefense(float damage, float defense);

private:
    void ExpireTriggers();
    void ManageInput();
    void ManageState();
    void SelectState();
    void RaiseHitEvents(const Gameplay::GameTime& time);
    void ManagerModifiers();
    void ManageEmissions(const Gameplay::GameTime& time);
    bool IsStateFinishedOrMissing() const;
    // The knock-back of the throw that ends being grabbed.
    float GrabEndKnockBack() const;
    void SetHealth(Velmor::Player& player, float health);
    void OnHitVolumeTouch(Velmor::Hitbox hitbox, const Physics::CollisionPair& pair);
    // The nodes whose local transforms a running attack sets.
    std::array<TransformTree*, 7> AttackNodes() const;

    std::shared_ptr<const Velmor::UserData> userData;
    float defense = 0.0f;
    std::vector<PlayerAction> lightAttacks;
    std::vector<PlayerAction> heavyAttacks;
    std::vector<PlayerAction> rangedAttacks;
    std::vector<Trigger> triggers;
    // Scratch list of the modifiers that finished this tick.
    std::vector<Modifier*> toRemoveModifier;
    std::vector<WeaponHitter> hitters;
    std::map<PlayerAction, AttackData> attackDataByPlayerAction;
    // The state objects by their names, filled once with the objects.
    std::array<State*, EnumCount<PlayerStateName>()> statesByName{};
    InputHolder inputHolder;
    RandomTickValues random;
    std::unique_ptr<FighterBody> body;
    float bodyRadius = 0.0f;
    btVector3 totalCorrection{0.0f, 0.0f, 0.0f};
    bool confirmedDead = false;
};

}  // namespace Velmor
