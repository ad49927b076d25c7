#pragma once

#include "match/input/processors/InputProcessor.h"

namespace Velmor {

// Gestures: a swipe dashes in its direction, for the one tick of its sample.
class SwipeInputProcessor : public InputProcessor {
public:
    enum class Direction { Right = 0, Down = 1, Left = 2, Up = 3 };

    void OnInputUpdate(const ProcessedInput& input) override;

private:
    bool dashed = false;
};

}  // namespace Velmor
