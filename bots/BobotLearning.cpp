// The learning pass: recorded battles cut into situations and the inputs played from them.
#include <algorithm>
#include <cmath>

#include "bots/BattleRecording.h"
#include "bots/Bobot.h"
#include "bots/FighterFacts.h"
#include "core/gameplay/Clock.h"
#include "simulation/fighter/Player.h"
#include "simulation/world/Game.h"

namespace Velmor::Ai {

namespace {

// Record is filled in only when State is a decision state. For other ticks it keeps its defaults,
// and ReadReplay skips those ticks before reading it.
struct SeenTick {
    PlayerStateName State = PlayerStateName::Idle;
    PlayerAction Action = PlayerAction::None;
    StateRecord Record;
    std::int32_t Tick = 0;
};

bool IsDecisionState(PlayerStateName name) {
    return std::find(Bobot::DecisionStates.begin(), Bobot::DecisionStates.end(), name) !=
           Bobot::DecisionStates.end();
}

bool IsMovementOrGuard(const GameInput& input) {
    return !input.AttackLeft && !input.AttackRight && !input.AttackRanged && !input.Dash() &&
           (input.Hold || input.Axis2D != Vector2::Zero());
}

// Drops the entries that taught nothing: empty ones, short walks, and walks leading up to a
// ranged attack.
void Prune(std::vector<StateAndAction>& entries) {
    // Index of the nearest later entry with a ranged attack, while the walks that led up to it are
    // being dropped.
    constexpr std::size_t unset = static_cast<std::size_t>(-1);
    std::size_t marker = unset;
    // Runs from the back, so a ranged attack is met before the walks leading to it, and an erase
    // never shifts an entry still to be visited.
    for (std::size_t i = entries.size(); i-- > 0;) {
        std::size_t counted = 0;
        std::size_t moves = 0;
        for (const GameInput& input : entries[i].Action.Inputs) {
            if (input.IsEmpty()) {
                continue;
            }
            ++counted;
            if (IsMovementOrGuard(input)) {
                ++moves;
            }
            if (input.AttackRanged) {
                marker = i;
            }
        }
        // Say entry 4 fires, 3 and 2 only walk, and 1 punches. Entry 4 stays, 3 and 2 go whatever
        // their length while the marker slides from 4 to 2, and 1 stays and unsets the marker.
        // From there a walk of 5 inputs is dropped and one of 6 is kept.
        bool remove = false;
        if (counted == 0) {
            remove = true;
        } else if (marker == unset) {
            remove = counted == moves && counted <= 5;
        } else if (marker == i) {
            remove = false;
        } else if (counted == moves) {
            remove = true;
        } else {
            marker = unset;
        }
        if (remove) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            // A marker on a later entry moves down with it.
            if (marker != unset && marker > i) {
                --marker;
            }
        }
    }
}

}  // namespace

std::vector<StateAndAction> Bobot::ReadReplay(const BattleRecording& replay) {
    std::vector<StateAndAction> result;
    if (replay.BattleData == nullptr || replay.Snapshots.empty()) {
        return result;
    }
    Networking::ReplayClock clock;
    Gameplay::GameTime time;
    time.clock = &clock;
    std::unique_ptr<Game> world;

    // First the situation at every tick, then the cuts, which look one tick ahead.
    std::vector<SeenTick> seen;
    seen.reserve(replay.Snapshots.size());
    for (const RecordedSnapshot& snapshot : replay.Snapshots) {
        const float milliseconds = snapshot.RunningTime * 1000.0f;
        // A running time that is not finite has no defined rounding, so it counts as 0.
        clock._time = std::isfinite(milliseconds) ? static_cast<std::int64_t>(std::llround(milliseconds)) : 0;
        time.CurrentTick = snapshot.CurrentTick;
        if (world == nullptr) {
            world = std::make_unique<Game>(*replay.BattleData);
        }
        // The world must hold this snapshot before any fact is read from its players.
        world->SyncState(snapshot.GameState, time);
        SeenTick tick;
        tick.State = FighterFacts::StateName(*world->Player1);
        tick.Action = FighterFacts::StateAction(*world->Player1);
        tick.Tick = time.CurrentTick;
        if (IsDecisionState(tick.State)) {
            tick.Record = stateRecordFromGame(*world, *world->Player1, *world->Player2, time);
        }
        seen.push_back(tick);
    }

    // Takes the inputs played before the first cut, which belong to no entry and are thrown away.
    StateAndAction dropped;
    StateAndAction* current = &dropped;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const SeenTick& tick = seen[i];
        if (!IsDecisionState(tick.State)) {
            continue;
        }
        // The last tick is compared with itself, so it never opens an entry.
        const SeenTick& next = i + 1 < seen.size() ? seen[i + 1] : tick;
        // The cut falls on the last tick before a change: with one decision state at ticks 10 and
        // 11 and another state at 12, the entry opens at 11 with the situation of 11.
        if (tick.State != next.State ||
            (tick.State == PlayerStateName::Attack && tick.Action != next.Action)) {
            StateAndAction entry;
            entry.Decision = tick.State;
            entry.StateRecord = tick.Record;
            entry.Action.StartTick = tick.Tick;
            result.push_back(std::move(entry));
            // push_back may move the entries, so the pointer is taken again after each one.
            current = &result.back();
        }
        // Shares the index with seen, which has one element per snapshot.
        const std::vector<GameInput>& inputs = replay.Snapshots[i].LocalInputs;
        current->Action.Inputs.insert(current->Action.Inputs.end(), inputs.begin(), inputs.end());
    }
    Prune(result);
    return result;
}

}  // namespace Velmor::Ai
