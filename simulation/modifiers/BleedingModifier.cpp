/*
 * Drains a fighter's health in steps and reports each loss as an event on its current state. The
 * base Tick drives _Tick, which ends the modifier through Exit, and the snapshot methods add the
 * two bleeding numbers to the base fields so that a restored modifier keeps its strength and
 * length.
 */
#include "simulation/modifiers/BleedingModifier.h"

#include "core/gameplay/GameTime.h"
#include "core/math/ExtendVector.h"
#include "simulation/fighter/Player.h"
#include "simulation/states/State.h"

namespace Velmor {

namespace {
constexpr std::int32_t TicksBetweenLosses = Gameplay::GameTime::TicksPerSecond;
}

ModifierSnapshot BleedingModifier::Snapshot() const {
    ModifierSnapshot snapshot = Modifier::Snapshot();
    snapshot.BleedingSnapshot = {EnergyPerSecond, Duration};
    return snapshot;
}

void BleedingModifier::SyncSnapshot(const ModifierSnapshot& snapshot) {
    Modifier::SyncSnapshot(snapshot);
    EnergyPerSecond = snapshot.BleedingSnapshot.EnergyPerSecond;
    Duration = snapshot.BleedingSnapshot.Duration;
}

void BleedingModifier::_Tick() {
    const std::int32_t elapsed = elapsedTick();
    // The end is tested after the loss, so a Duration of 120 at 60 ticks a second costs health at
    // 0, 60 and 120: three losses, not two.
    if (elapsed % TicksBetweenLosses == 0) {
        Player->Health -= EnergyPerSecond;
        if (Player->CurrentState != nullptr) {
            PlayerEventData event;
            event.Name = PlayerEventName::Health;
            event.PlayerAction = PlayerAction::None;
            event.StartTime = Gameplay::GameTime::TickTime(Player->Time.CurrentTick);
            event.Position = Player->Position + ExtendVector3::Up();
            event.Direction = ExtendVector3::Zero();
            event.HitDamage = -EnergyPerSecond;
            Player->CurrentState->Events().push_back(event);
        }
    }
    if (elapsed >= Duration) {
        Exit();
    }
}

}  // namespace Velmor
