#pragma once

#include <vector>

#include "core/math/Vector2.h"

namespace Velmor {

// The screen positions of the current touch, newest last, in a ring of a fixed number of frames.
class Positions {
public:
    explicit Positions(int frames);

    void Clear();
    // A new capacity empties the ring; the same one keeps it.
    void Resize(int frames);
    void Add(Vector2 position);

    int Frames() const { return frames; }
    bool Empty() const { return frameIndex < 0; }
    // Whether the ring has wrapped: its oldest samples are gone.
    bool FramesFull() const { return framesFull; }
    int FirstIndex() const { return framesFull ? (frameIndex + 1) % frames : 0; }
    // The capacity once wrapped, else the newest sample's index (one less than the samples held).
    int Length() const { return framesFull ? frames : frameIndex; }
    // The sample `steps` before the newest.
    Vector2 At(int steps) const;
    Vector2 First() const;
    Vector2 Current() const;

private:
    int frames;
    int frameIndex = -1;
    bool framesFull = false;
    std::vector<Vector2> storage;
};

}  // namespace Velmor
