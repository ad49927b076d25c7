#pragma once

#include <cstdint>
#include <vector>

#include "core/gameplay/PlayerModifierName.h"
#include "simulation/fighter/PlayerEventData.h"
#include "simulation/modifiers/ModifierSnapshot.h"
#include "simulation/states/Lifecycle.h"

namespace Velmor {

class Player;

// An effect that runs on a fighter beside its state for a number of ticks. Each fighter owns
// one object per kind for the whole battle: Initialize, Enter, Tick every tick (frozen ones
// too), Exit.
class Modifier : public Lifecycle {
public:
    explicit Modifier(PlayerModifierName name) : Name(name) {}
    virtual ~Modifier() = default;
    Modifier(const Modifier&) = delete;
    Modifier& operator=(const Modifier&) = delete;

    const PlayerModifierName Name;

    virtual ModifierSnapshot CreateSnapshot() const { return {}; }
    virtual ModifierSnapshot Snapshot() const;
    // Reads back the record's fields; the owner and the current tick stay.
    virtual void SyncSnapshot(const ModifierSnapshot& snapshot);
    virtual std::int32_t Length() const { return 0; }

    // Steps the modifier unless it has finished. Without an owner (never initialized) there is
    // nothing to act on, so it does nothing.
    void Tick();
};

}  // namespace Velmor
