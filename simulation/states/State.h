#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/gameplay/PlayerStateName.h"
#include "simulation/fighter/PlayerEventData.h"
#include "simulation/states/EmissionData.h"
#include "simulation/states/StateSnapshot.h"

namespace Velmor {

class Player;
class ActionData;
class IHitter;

// One state of a fighter's state machine. Each fighter owns one object per class and reuses
// it for the whole battle: Initialize, Enter, Tick per unfrozen tick, Exit (safe twice).
class State {
public:
    explicit State(PlayerStateName name);
    virtual ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    Velmor::Player* Player = nullptr;
    bool Finished = false;
    const PlayerStateName Name;

    virtual bool AttackInterruptible() const { return Interruptible(); }
    virtual bool InterruptibleBy() const { return false; }
    virtual bool Interruptible() const { return false; }
    virtual bool IsShielding() const { return false; }
    virtual bool IsInvincible() const { return false; }
    virtual bool CanGetHitWith(const IHitter& hitter) const;
    virtual std::string_view AnimationName() const = 0;
    // The shared content's timeline: read only, sampled into the state's own buffer.
    virtual const ActionData& CurrentActionData() const;
    virtual StateSnapshot Snapshot() const;
    virtual void SyncSnapshot(const StateSnapshot& snapshot);
    virtual std::int32_t AnimationTick() const { return elapsedTick(); }
    virtual std::int32_t Length() const { return 0; }
    virtual void Enter();
    virtual void Exit() { Finished = true; }
    virtual void Initialize(Velmor::Player& player);

    // Steps the state once; a finished state is not stepped and its lists keep their content.
    void Tick();

    const std::vector<PlayerEventData>& Events() const { return events; }
    std::vector<PlayerEventData>& Events() { return events; }
    const std::vector<Simulation::EmissionData>& Emissions() const { return emissions; }
    // A restore puts back the lists as the restored tick left them: the fighter hands the
    // requests to its projectiles on frozen ticks too, so stale ones would spawn projectiles.
    void RestoreLists(const std::vector<PlayerEventData>& restoredEvents,
                      const std::vector<Simulation::EmissionData>& restoredEmissions) {
        events = restoredEvents;
        emissions = restoredEmissions;
    }

    std::int32_t elapsedTick() const { return currentTick - startTick; }
    float elapsedTime() const;
    bool IsInTransition() const { return elapsedTick() >= Length() - 1; }

    // Moved one tick later on every frozen tick, so the elapsed time stands still.
    std::int32_t startTick = 0;
    std::int32_t currentTick = 0;
    // Never moved: identifies the projectiles the state spawns.
    std::int32_t originalStartTick = 0;

protected:
    virtual void _Tick() = 0;

    std::vector<PlayerEventData> events;
    std::vector<Simulation::EmissionData> emissions;
    // An empty timeline: what a state without an action of its own plays.
    std::unique_ptr<ActionData> bufferedActionData;
};

}  // namespace Velmor
