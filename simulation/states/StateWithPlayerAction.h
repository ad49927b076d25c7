#pragma once

#include <LinearMath/btVector3.h>

#include "core/gameplay/PlayerAction.h"
#include "core/gameplay/PlayerWeapon.h"
#include "simulation/states/State.h"
#include "simulation/timeline/ActionData.h"

namespace Velmor {

class GameDataHolder;

// A state that plays the tick timeline of one fighter action, for the fighter's weapon.
class StateWithPlayerAction : public State {
public:
    StateWithPlayerAction(PlayerStateName name, Velmor::PlayerAction action);

    Velmor::PlayerAction PlayerAction;

    std::string_view AnimationName() const override;
    const ActionData& CurrentActionData() const override;
    StateSnapshot Snapshot() const override;
    void SyncSnapshot(const StateSnapshot& snapshot) override;
    std::int32_t AnimationTick() const override;
    std::int32_t Length() const override;

    // The sample at the elapsed tick. Samples live in the state's own buffer: the next sample
    // refills it.
    virtual const Velmor::StateAtTick& StateAtTick() const;
    // The sample at the tick clamped to [0, Length - 1].
    const Velmor::StateAtTick& StateAtTick(std::int32_t tick) const;
    // The timeline's root motion over the last tick, in the fighter's own frame.
    btVector3 DeltaPosition() const;

protected:
    // Raises the timeline's events and projectile requests of this tick.
    void _Tick() override;
    void RaiseTimeline() override;
    // A state that runs this step ends with a step that raises nothing: once it has finished,
    // its lists are empty. States whose own step skips this one say so.
    bool LastStepRaisedTimeline() const override { return !Finished; }

private:
    // The timeline is asked for many times a tick and changes only with the action or weapon:
    // the last answer is kept.
    struct Lookup {
        const GameDataHolder* Content = nullptr;
        PlayerWeapon Weapon = PlayerWeapon::Fist;
        Velmor::PlayerAction Action = Velmor::PlayerAction::None;
        const ActionData* Data = nullptr;
    };

    // Sampling is a read of the shared timeline; only this buffer, owned by the fighter's state
    // object, changes. Reserved once so a tick allocates nothing. It holds the sample of
    // `sampledData` at `sampledTick`: asking for that again samples nothing (the content never
    // changes during a battle).
    mutable Velmor::StateAtTick sample;
    mutable const ActionData* sampledData = nullptr;
    mutable std::int32_t sampledTick = 0;
    mutable Lookup lookup;
};

}  // namespace Velmor
