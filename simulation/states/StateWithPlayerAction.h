#pragma once

#include <LinearMath/btVector3.h>

#include "core/gameplay/PlayerAction.h"
#include "simulation/states/State.h"

namespace Velmor {

struct StateAtTick;

// A state that plays the tick timeline of one fighter action, for the fighter's weapon.
class StateWithPlayerAction : public State {
public:
    StateWithPlayerAction(PlayerStateName name, Velmor::PlayerAction action);

    Velmor::PlayerAction PlayerAction;

    std::string_view AnimationName() const override;
    ActionData& CurrentActionData() const override;
    StateSnapshot Snapshot() const override;
    void SyncSnapshot(const StateSnapshot& snapshot) override;
    std::int32_t AnimationTick() const override;
    std::int32_t Length() const override;

    // The sample at the elapsed tick.
    virtual const Velmor::StateAtTick& StateAtTick() const;
    // The sample at min(tick, Length - 1); there is no lower bound.
    const Velmor::StateAtTick& StateAtTick(std::int32_t tick) const;
    // The timeline's root motion over the last tick, in the fighter's own frame.
    btVector3 DeltaPosition() const;

protected:
    // Raises the timeline's events and projectile requests of this tick.
    void _Tick() override;
};

}  // namespace Velmor
