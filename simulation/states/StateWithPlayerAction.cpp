/*
 * Plays an action's timeline: finds the data for the fighter's weapon and action, samples it at
 * the elapsed tick and turns the sample's clips into events and emissions. One cache holds the
 * lookup and another the last sample; both are filled from const methods, so even a read can
 * change the object. The lookup goes through Player, so it must be set before the timeline is
 * used.
 */
#include "simulation/states/StateWithPlayerAction.h"

#include <algorithm>
#include <string>

#include "core/EnumNames.h"
#include "core/Log.h"
#include "core/gameplay/GameTime.h"
#include "simulation/content/GameDataHolder.h"
#include "simulation/fighter/Player.h"
#include "simulation/timeline/ActionData.h"

namespace Velmor {

StateWithPlayerAction::StateWithPlayerAction(PlayerStateName name, Velmor::PlayerAction action)
    : State(name), PlayerAction(action) {
    sample.Reserve();
}

const ActionData& StateWithPlayerAction::CurrentActionData() const {
    const GameDataHolder& content = Player->GameDataHolder();
    // The key is compared on each call instead of being reset by setters: PlayerAction is a public
    // field and the weapon belongs to the fighter, so a change to either is picked up here.
    if (lookup.Data == nullptr || lookup.Content != &content || lookup.Weapon != Player->Weapon ||
        lookup.Action != PlayerAction) {
        lookup.Data = &content.GetActionData(Player->Weapon, PlayerAction);
        lookup.Content = &content;
        lookup.Weapon = Player->Weapon;
        lookup.Action = PlayerAction;
    }
    return *lookup.Data;
}

std::int32_t StateWithPlayerAction::Length() const {
    return CurrentActionData().Length;
}

const Velmor::StateAtTick& StateWithPlayerAction::StateAtTick(std::int32_t tick) const {
    const ActionData& data = CurrentActionData();
    // Clamped below too: a restored start tick ahead of the clock must not sample outside
    // the animator track and throw out of the fighter's tick.
    const std::int32_t clamped = std::max(std::min(tick, data.Length - 1), 0);
    // Compared after clamping: with a Length of 30, ticks 29 and 40 both become 29 and share one
    // sample.
    if (sampledData != &data || sampledTick != clamped) {
        // A sample that throws leaves the buffer partly filled: it holds no sample until the next
        // one succeeds.
        sampledData = nullptr;
        data.StateAtTick(clamped, sample);
        sampledData = &data;
        sampledTick = clamped;
    }
    return sample;
}

const Velmor::StateAtTick& StateWithPlayerAction::StateAtTick() const {
    return StateAtTick(elapsedTick());
}

std::string_view StateWithPlayerAction::AnimationName() const {
    return StateAtTick().AnimatorState.Clip->AnimationName;
}

std::int32_t StateWithPlayerAction::AnimationTick() const {
    // Counts from the clip's In: with In at 12, elapsed tick 15 gives 3. The clip comes from a
    // clamped sample but the elapsed tick does not, so past the timeline's end the count keeps
    // growing.
    return elapsedTick() - StateAtTick().AnimatorState.Clip->In;
}

btVector3 StateWithPlayerAction::DeltaPosition() const {
    const ActionData& data = CurrentActionData();
    const auto clamp = [&](std::int32_t t) { return std::max(std::min(t, data.Length - 1), 0); };
    const std::int32_t tick = elapsedTick();
    // Only the root-motion track: no full sample needed.
    const btVector3 current = data.PlayerTrack.StateAtTick(clamp(tick)).Position;
    // Clamping both ticks makes the motion zero at elapsed tick 0, where both read tick 0, and
    // past the end: with a Length of 30, tick 30 compares 29 with 29.
    const btVector3 previous = data.PlayerTrack.StateAtTick(clamp(tick - 1)).Position;
    return current - previous;
}

StateSnapshot StateWithPlayerAction::Snapshot() const {
    StateSnapshot snapshot = State::Snapshot();
    snapshot.PlayerAction = PlayerAction;
    return snapshot;
}

void StateWithPlayerAction::SyncSnapshot(const StateSnapshot& snapshot) {
    State::SyncSnapshot(snapshot);
    PlayerAction = snapshot.PlayerAction;
}

void StateWithPlayerAction::_Tick() {
    const std::int32_t elapsed = elapsedTick();
    // Happens when startTick lies ahead of the clock. The step still goes on, and the clamp makes
    // it sample tick 0.
    if (elapsed < 0) {
        Log::Debug("elapsed tick is negatvie " + std::to_string(elapsed) + " " +
                   std::string(EnumName(PlayerAction)));
    }
    RaiseTimeline();
}

void StateWithPlayerAction::RaiseTimeline() {
    const Velmor::StateAtTick& sample = StateAtTick();
    for (const auto& clip : sample.Events) {
        PlayerEventData event;
        event.Name = clip.PlayerEventName;
        event.PlayerAction = PlayerAction::None;
        // The clip's start on the fighter's clock, not the current tick: a startTick of 100 and an
        // In of 5 give the time of tick 105.
        event.StartTime = Gameplay::GameTime::TickTime(startTick + clip.In);
        event.Position = Player->Position;
        event.Direction = Player->Forward();
        events.push_back(event);
    }
    for (const auto& clip : sample.Emissions) {
        Simulation::EmissionData emission;
        emission.PlayerId = Player->Id;
        emission.EmissionType = clip.EmissionType;
        emission.Index = clip.Index;
        // Unlike the event time above, this uses the start that frozen ticks do not move, so the
        // emissions of one run of the state share the same Tick.
        emission.Tick = originalStartTick;
        emission.PlayerAction = PlayerAction;
        emissions.push_back(emission);
    }
}

}  // namespace Velmor
