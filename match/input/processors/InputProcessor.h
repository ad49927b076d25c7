#pragma once

#include <memory>

#include "engine/Component.h"
#include "match/input/InputControl.h"
#include "match/input/InputServices.h"
#include "match/input/ProcessedInput.h"

namespace Velmor {

class DPadMovementInputProcessor;
class InputManager;
class TouchInput;

// One control rule of the battle's touch input: it sees every processed sample of its input
// manager's recognizer while active, and calls the manager's setters with the sample's time.
// Whether gestures are on is read from the player's setting when it is activated.
class InputProcessor : public Engine::Component {
public:
    // The opacity given to on-screen control images.
    float alpha = 0.5f;
    bool ControlWithGesturesOnEnable = false;
    // The player's setting; gestures are off without one.
    const IGestureSetting* GestureSetting = nullptr;

    virtual void OnInputUpdate(const ProcessedInput& input) = 0;

protected:
    void OnActivated() override;
    void OnDeactivated() override;

    // The first input manager among the children of this object's parent; none outside a battle's
    // input screen.
    InputManager* Manager();
    // The thumb stick on this object.
    DPadMovementInputProcessor* Pad();
    // Makes a control's image white with this processor's opacity.
    void Tint(InputControl* control) const;
    // A button press acts at the manager's own time.
    double ManagerTime();

private:
    InputManager* inputManager = nullptr;
    DPadMovementInputProcessor* pad = nullptr;
    TouchInput* subscribedTo = nullptr;
    std::weak_ptr<void> subscribedLife;
    int subscription = 0;
};

// Shortened to length 1 when longer: a stick never pushes further than all the way.
Vector2 ClampToUnit(Vector2 vector);

}  // namespace Velmor
