#pragma once

#include "engine/Vector2f.h"
#include "match/input/TouchInput.h"

namespace Velmor {

// The desktop's touch source: once per update of the engine's action map it follows one finger
// of the engine's touches or, where the mouse is not already a touch, the left mouse button, and
// announces the last sample of the update.
class EditorTouchInput : public TouchInput {
public:
    void InputUpdate();

protected:
    void OnActivated() override;
    void OnDeactivated() override;

private:
    // Screen pixels from the lower left, as the recognizer measures.
    Vector2 FromScreen(Engine::Vector2f position) const;

    bool hasFinger = false;
    int fingerId = 0;
    bool processed = false;
    Vector2 lastPosition;
    int updateId = 0;
};

}  // namespace Velmor
