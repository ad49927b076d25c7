#pragma once

#include "simulation/states/StateWithPlayerAction.h"

namespace Velmor {

// Base of the block and hit stuns: lasts its duration in ticks, whatever its timeline's length.
class StuntStateBase : public StateWithPlayerAction {
public:
    using StateWithPlayerAction::StateWithPlayerAction;

    void PreInitialize(std::int32_t duration, float pushBackFactor,
                       Velmor::PlayerAction hitTakenPlayerAction) {
        this->duration = duration;
        this->pushBackFactor = pushBackFactor;
        this->hitTakenPlayerAction = hitTakenPlayerAction;
        totalLength = 0.0f;
    }

    std::int32_t Duration() const { return duration; }
    float PushBackFactor() const { return pushBackFactor; }
    Velmor::PlayerAction HitTakenPlayerAction() const { return hitTakenPlayerAction; }

    StateSnapshot Snapshot() const override {
        StateSnapshot snapshot = StateWithPlayerAction::Snapshot();
        snapshot.Duration = duration;
        snapshot.PushBackFactor = pushBackFactor;
        snapshot.HitTakenPlayerAction = hitTakenPlayerAction;
        return snapshot;
    }
    void SyncSnapshot(const StateSnapshot& snapshot) override {
        StateWithPlayerAction::SyncSnapshot(snapshot);
        duration = snapshot.Duration;
        pushBackFactor = snapshot.PushBackFactor;
        hitTakenPlayerAction = snapshot.HitTakenPlayerAction;
    }

protected:
    void _Tick() override {
        StateWithPlayerAction::_Tick();
        if (elapsedTick() > duration) {
            Exit();
        }
    }

    std::int32_t duration = 16;
    float pushBackFactor = 0.2f;
    float totalLength = 0.0f;
    Velmor::PlayerAction hitTakenPlayerAction = Velmor::PlayerAction::None;
};

}  // namespace Velmor
