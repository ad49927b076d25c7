/*
 * Gives modifiers their common snapshot and step: Tick refreshes currentTick from the owner's
 * clock before it calls _Tick, so the subclass works from the tick being simulated.
 */
#include "simulation/modifiers/Modifier.h"

#include "core/gameplay/GameTime.h"
#include "simulation/fighter/Player.h"

namespace Velmor {

ModifierSnapshot Modifier::Snapshot() const {
    ModifierSnapshot snapshot = CreateSnapshot();
    snapshot.Name = Name;
    WriteLifecycle(snapshot);
    return snapshot;
}

void Modifier::SyncSnapshot(const ModifierSnapshot& snapshot) {
    ReadLifecycle(snapshot);
}

void Modifier::Tick() {
    if (Finished || Player == nullptr) {
        return;
    }
    currentTick = Player->Time.CurrentTick;
    _Tick();
}

}  // namespace Velmor
