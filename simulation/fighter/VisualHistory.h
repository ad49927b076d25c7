#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/RingBuffer.h"
#include "simulation/fighter/VisualState.h"

namespace Velmor {

class Player;

// What a fighter showed on its last ticks, newest first, for the presentation. It is no part of
// the simulated fighter and is not rolled back: re-simulated ticks replace the records they
// overwrite. Its records come from a pool of its own, so recording allocates nothing once the
// history is full.
class VisualHistory {
public:
    static constexpr std::size_t Capacity = 20;

    VisualHistory() = default;
    VisualHistory(const VisualHistory&) = delete;
    VisualHistory& operator=(const VisualHistory&) = delete;

    std::size_t Size() const { return records.Size(); }
    bool IsEmpty() const { return records.IsEmpty(); }
    // The newest record first; an empty history throws std::out_of_range.
    const VisualState* Front() const { return records.Front(); }
    const VisualState* Back() const { return records.Back(); }
    const VisualState* operator[](std::size_t newestFirst) const { return records[newestFirst]; }

    // Records what the fighter shows at its current tick, after dropping every record of that
    // tick or later.
    void Record(const Player& fighter);

private:
    VisualState& Take();
    void Give(VisualState* record);

    RingBuffer<VisualState*> records{Capacity};
    // Every record made; the pool holds the spare ones.
    std::vector<std::unique_ptr<VisualState>> made;
    std::vector<VisualState*> pool;
};

}  // namespace Velmor
