#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/gameplay/PlayerStateName.h"
#include "simulation/fighter/PlayerEventData.h"
#include "simulation/states/EmissionData.h"
#include "simulation/states/Lifecycle.h"
#include "simulation/states/StateSnapshot.h"

namespace Velmor {

class Player;
class ActionData;
class IHitter;

// One state of a fighter's state machine. Each fighter owns one object per class and reuses
// it for the whole battle: Initialize, Enter, Tick per unfrozen tick, Exit (safe twice).
class State : public Lifecycle {
public:
    explicit State(PlayerStateName name);
    virtual ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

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

    // Steps the state once; a finished state is not stepped and its lists keep their content.
    void Tick();

    using Lifecycle::Events;
    std::vector<PlayerEventData>& Events() { return events; }
    const std::vector<Simulation::EmissionData>& Emissions() const { return emissions; }
    // A restore puts back the lists as the restored tick left them: the fighter hands the
    // requests to its projectiles on frozen ticks too, so stale ones would spawn projectiles.
    void RestoreLists(const std::vector<PlayerEventData>& restoredEvents,
                      const std::vector<Simulation::EmissionData>& restoredEmissions) {
        events = restoredEvents;
        emissions = restoredEmissions;
    }
    // The same after a restore from a record alone, which carries no lists: what the state's
    // last step raised from its timeline at the elapsed tick (the fighter's own hit, projectile
    // and modifier events are not worked out again).
    void RebuildLists() {
        events.clear();
        emissions.clear();
        if (LastStepRaisedTimeline()) {
            RaiseTimeline();
        }
    }

    bool IsInTransition() const { return elapsedTick() >= Length() - 1; }

    // The classes of TestedStateClasses (StateClass.h) this object belongs to, worked out on
    // first use: a state object never changes class.
    std::uint32_t Classes() const { return classesKnown ? classes : WorkOutClasses(); }

protected:
    // Whether the step that left the state as it is raised the timeline's events and requests.
    virtual bool LastStepRaisedTimeline() const { return false; }
    // Appends this tick's timeline events and projectile requests to the lists.
    virtual void RaiseTimeline() {}

    std::vector<Simulation::EmissionData> emissions;
    // An empty timeline: what a state without an action of its own plays.
    std::unique_ptr<ActionData> bufferedActionData;

private:
    std::uint32_t WorkOutClasses() const;

    mutable std::uint32_t classes = 0;
    mutable bool classesKnown = false;
};

}  // namespace Velmor
