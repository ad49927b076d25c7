#include "simulation/modifiers/Modifier.h"

#include "core/gameplay/GameTime.h"
#include "simulation/fighter/Player.h"

namespace Velmor {

ModifierSnapshot Modifier::Snapshot() const {
    ModifierSnapshot snapshot = CreateSnapshot();
    snapshot.Name = Name;
    snapshot.StartTick = startTick;
    snapshot.OriginalStartTick = originalStartTick;
    snapshot.Finished = Finished;
    return snapshot;
}

void Modifier::SyncSnapshot(const ModifierSnapshot& snapshot) {
    startTick = snapshot.StartTick;
    originalStartTick = snapshot.OriginalStartTick;
    Finished = snapshot.Finished;
}

void Modifier::Enter() {
    Finished = false;
    startTick = Player->Time.CurrentTick;
    originalStartTick = Player->Time.CurrentTick;
}

void Modifier::Initialize(Velmor::Player& player) {
    Player = &player;
    currentTick = player.Time.CurrentTick;
}

void Modifier::Tick() {
    if (Finished || Player == nullptr) {
        return;
    }
    currentTick = Player->Time.CurrentTick;
    _Tick();
}

float Modifier::elapsedTime() const {
    return Gameplay::GameTime::TickTime(elapsedTick());
}

}  // namespace Velmor
