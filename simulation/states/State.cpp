/*
 * Steps a fighter state and supplies the defaults. Tick copies the fighter's clock, empties both
 * lists and calls the derived step, which refills them.
 */
#include "simulation/states/State.h"

#include "core/gameplay/GameTime.h"
#include "simulation/fighter/Player.h"
#include "simulation/timeline/ActionData.h"

namespace Velmor {

namespace {
constexpr std::size_t ListCapacity = 10;
}

State::State(PlayerStateName name) : Name(name), bufferedActionData(std::make_unique<ActionData>()) {
    events.reserve(ListCapacity);
    emissions.reserve(ListCapacity);
}

State::~State() = default;

bool State::CanGetHitWith(const IHitter&) const {
    return true;
}

const ActionData& State::CurrentActionData() const {
    return *bufferedActionData;
}

StateSnapshot State::Snapshot() const {
    StateSnapshot snapshot;
    snapshot.Name = Name;
    WriteLifecycle(snapshot);
    return snapshot;
}

void State::SyncSnapshot(const StateSnapshot& snapshot) {
    // The record's Name is not read and the object's own is const, so a record belongs on the
    // object of the same state.
    ReadLifecycle(snapshot);
}

void State::Tick() {
    if (Finished) {
        return;
    }
    currentTick = Player->Time.CurrentTick;
    events.clear();
    emissions.clear();
    _Tick();
}

}  // namespace Velmor
