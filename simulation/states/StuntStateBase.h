#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// Base of the block and hit stuns: lasts its duration in ticks, whatever its timeline's length,
// and pushes the fighter away from the rival without turning it.
class StuntStateBase : public StateWithPlayerAction {
public:
    // A stun of at least this many ticks pushes by its timeline's root motion, else evenly.
    static constexpr std::int32_t LongStunTicks = 10;

    using StateWithPlayerAction::StateWithPlayerAction;

    void PreInitialize(std::int32_t duration, float pushBackFactor,
                       Velmor::PlayerAction hitTakenPlayerAction);

    std::int32_t Duration() const { return duration; }
    float PushBackFactor() const { return pushBackFactor; }
    Velmor::PlayerAction HitTakenPlayerAction() const { return hitTakenPlayerAction; }
    float TotalLength() const { return totalLength; }

    StateSnapshot Snapshot() const override;
    void SyncSnapshot(const StateSnapshot& snapshot) override;

protected:
    void _Tick() override;
    // The base step runs first, also in the step that ends the stun.
    bool LastStepRaisedTimeline() const override { return true; }

    std::int32_t duration = 16;
    float pushBackFactor = 0.2f;
    float totalLength = 0.0f;
    Velmor::PlayerAction hitTakenPlayerAction = Velmor::PlayerAction::None;
};

}  // namespace Velmor
