/*
 * Keeps a touch's recent points in a ring that overwrites its oldest slot once full.
 */
#include "match/input/Positions.h"

#include <algorithm>

namespace Velmor {

// The member frames is declared before storage, so storage is sized from the clamped count and has
// at least one slot.
Positions::Positions(int count) : frames(std::max(1, count)), storage(static_cast<std::size_t>(frames)) {}

// Old points stay in storage; the index of -1 is what makes the ring read as empty.
void Positions::Clear() {
    frameIndex = -1;
    framesFull = false;
}

void Positions::Resize(int count) {
    count = std::max(1, count);
    if (count == frames) {
        return;
    }
    frames = count;
    storage.assign(static_cast<std::size_t>(frames), Vector2{});
    Clear();
}

void Positions::Add(Vector2 position) {
    if (++frameIndex >= frames) {
        frameIndex = 0;
        framesFull = true;
    }
    storage[static_cast<std::size_t>(frameIndex)] = position;
}

Vector2 Positions::At(int steps) const {
    if (Empty()) {
        return {};
    }
    // Limits steps to samples really held; adding frames then keeps the index from going negative:
    // with 4 slots, newest at 1 and 3 steps back, (1 - 3 + 4) % 4 gives slot 2.
    const int held = framesFull ? frames : frameIndex + 1;
    steps = std::clamp(steps, 0, held - 1);
    return storage[static_cast<std::size_t>((frameIndex - steps + frames) % frames)];
}

Vector2 Positions::First() const {
    return Empty() ? Vector2{} : storage[static_cast<std::size_t>(FirstIndex())];
}

Vector2 Positions::Current() const {
    return Empty() ? Vector2{} : storage[static_cast<std::size_t>(frameIndex)];
}

}  // namespace Velmor
