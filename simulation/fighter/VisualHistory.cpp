/*
 * Keeps a fighter's latest ticks as records for drawing. Record drops entries that a rollback made
 * stale, fills a record from Take and pushes it to the front, while records leaving either end
 * return through Give. The list made owns every record; records and pool hold plain pointers, so a
 * record must be in only one of those two at a time.
 */
#include "simulation/fighter/VisualHistory.h"

#include "core/gameplay/GameTime.h"
#include "simulation/fighter/Player.h"
#include "simulation/physics/TransformTree.h"
#include "simulation/projectiles/EmissionsManager.h"
#include "simulation/states/AttackState.h"
#include "simulation/states/HitStunState.h"
#include "simulation/states/KnockDownState.h"
#include "simulation/states/StateClass.h"
#include "simulation/states/StateWithPlayerAction.h"
#include "simulation/timeline/ActionData.h"

namespace Velmor {

float VisualState::GameTime() const {
    return Gameplay::GameTime::TickTimeInMilliseconds(GameTick);
}

float VisualState::AnimationElapsedTime() const {
    return Gameplay::GameTime::TickTimeInMilliseconds(AnimationTick);
}

namespace {

// Valid and Active come back false, so the caller has to set them after assigning the result.
VisualStateTransform PlacementOf(const TransformTree& node) {
    const Transform world = node.World();
    VisualStateTransform transform;
    transform.Position = world.Position;
    transform.Rotation = world.Rotation;
    transform.Scale = world.Scale;
    return transform;
}

}  // namespace

VisualState& VisualHistory::Take() {
    if (!pool.empty()) {
        VisualState* record = pool.back();
        pool.pop_back();
        return *record;
    }
    // Each record is allocated separately, so pointers to earlier ones survive when this vector
    // grows.
    made.push_back(std::make_unique<VisualState>());
    // At most the history and the record being filled exist, so the pool never grows past it.
    pool.reserve(Capacity + 1);
    return *made.back();
}

// The lists must be emptied before reuse, because Record appends to them and would otherwise show
// the old tick's events again.
void VisualHistory::Give(VisualState* record) {
    record->Reset();
    pool.push_back(record);
}

void VisualHistory::Record(const Player& fighter) {
    const std::int32_t tick = fighter.Time.CurrentTick;
    // After a rollback the re-simulated ticks replace the entries they overwrite.
    while (!records.IsEmpty() && records.Front()->GameTick >= tick) {
        // With ticks 12, 11 and 10 stored and 11 being recorded, 12 and 11 go back to the pool and
        // 10 stays. The pointer is handed over before the pop, which would lose it.
        Give(records.Front());
        records.PopFront();
    }
    // Taken before the oldest record is given back, so a full history of 20 needs a 21st record.
    VisualState& record = Take();
    record.Position = fighter.Position;
    record.Rotation = fighter.Rotation;
    record.GameTick = tick;
    record.Valid = true;
    record.Freeze = fighter.FreezeFrameLeft > 0;
    if (fighter.EmissionsManager) {
        // The live objects themselves: the view places its projectile views from them by
        // identifier.
        record.Emissions.insert(record.Emissions.end(), fighter.EmissionsManager->Emissions.begin(),
                                fighter.EmissionsManager->Emissions.end());
    }
    if (const State* state = fighter.CurrentState) {
        record.BlendAnimation =
            !Is<AttackState>(state) && !Is<HitStunState>(state) && !Is<KnockDownState>(state);
        record.Animation.assign(state->AnimationName());
        record.AnimationTick = state->AnimationTick();
        record.Events.insert(record.Events.end(), state->Events().begin(), state->Events().end());
        if (const auto* withAction = As<StateWithPlayerAction>(state)) {
            record.PlayerAction = withAction->PlayerAction;
            const Velmor::StateAtTick& sample = withAction->StateAtTick();
            record.Effects.insert(record.Effects.end(), sample.EffectGroups.begin(),
                                  sample.EffectGroups.end());
            if (const FighterBody* body = fighter.Body(); Is<AttackState>(state) && body != nullptr) {
                const ActionData& action = withAction->CurrentActionData();
                record.Hitbox1 = PlacementOf(body->Hitbox1Collider);
                // Valid depends on the whole action and Active on this tick: a hitbox with a clip
                // that is not running now is valid but inactive.
                record.Hitbox1.Valid = !action.Hitbox1ActiveTrack.Clips.empty();
                record.Hitbox1.Active = sample.Hitbox1Active;
                record.Hitbox2 = PlacementOf(body->Hitbox2Collider);
                record.Hitbox2.Valid = !action.Hitbox2ActiveTrack.Clips.empty();
                record.Hitbox2.Active = sample.Hitbox2Active;
            }
        }
    }
    // Makes room before the push, so the oldest record returns to the pool instead of being
    // overwritten in the ring.
    if (records.IsFull()) {
        Give(records.Back());
        records.PopBack();
    }
    records.PushFront(&record);
}

}  // namespace Velmor
