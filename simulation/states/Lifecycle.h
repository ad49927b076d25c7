#pragma once

#include <cstdint>
#include <vector>

#include "simulation/fighter/PlayerEventData.h"

namespace Velmor {

class Player;

// The life cycle fighter states and timed modifiers share: each fighter owns one object per
// class for the whole battle and runs it through Initialize, Enter, a tick at a time (the
// derived class's _Tick), and Exit.
class Lifecycle {
public:
    virtual ~Lifecycle() = default;

    Velmor::Player* Player = nullptr;
    bool Finished = false;

    virtual void Initialize(Velmor::Player& player);
    virtual void Enter();
    virtual void Exit() { Finished = true; }

    const std::vector<PlayerEventData>& Events() const { return events; }
    std::int32_t elapsedTick() const { return currentTick - startTick; }
    float elapsedTime() const;

    // A state's start moves one tick later on every frozen tick, so its elapsed time stands
    // still.
    std::int32_t startTick = 0;
    std::int32_t currentTick = 0;
    // Never moved: identifies the projectiles a state spawns.
    std::int32_t originalStartTick = 0;

protected:
    Lifecycle() = default;
    virtual void _Tick() = 0;

    // The fields every snapshot record of a state or modifier carries.
    template <typename Record>
    void WriteLifecycle(Record& record) const {
        record.StartTick = startTick;
        record.OriginalStartTick = originalStartTick;
        record.Finished = Finished;
    }
    template <typename Record>
    void ReadLifecycle(const Record& record) {
        startTick = record.StartTick;
        originalStartTick = record.OriginalStartTick;
        Finished = record.Finished;
    }

    std::vector<PlayerEventData> events;
};

}  // namespace Velmor
