#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "core/gameplay/PlayerAction.h"
#include "core/math/Vector2.h"
#include "engine/Component.h"
#include "match/input/IInputManager.h"

namespace Velmor {

class TouchInput;

// The local player's input source in a battle: the gesture processors tell it what the player did
// and when (seconds on the source's own time), and the match driver asks it for each tick's input.
class InputManager : public Engine::Component, public IInputManager {
public:
    // The recognizer its processors listen to, and the object holding the processors.
    Velmor::TouchInput* TouchInput = nullptr;
    Engine::SceneObject* Processors = nullptr;

    virtual void Reset() {}
    virtual bool Initialized() const = 0;
    virtual void Initialize(const std::string& controlName, double runningTimeOnInitialization) = 0;
    GameInput GetInput(std::int32_t tick) override = 0;
    virtual void SetAttackLeft(double time, bool value) = 0;
    virtual void SetAttackRight(double time, bool value) = 0;
    virtual void SetAttackRanged(double time, bool value) = 0;
    virtual void SetHold(double time, bool value) = 0;
    virtual void SetMoveAction(double time, PlayerAction action) = 0;
    virtual void SetAxis2D(double time, Vector2 vector) = 0;
    bool Reliable() const override = 0;
    std::int32_t InputLag() const override { return 0; }
    void SetInputLag(std::int32_t /*lag*/) override {}
    // The time the on-screen buttons act at (seconds on the source's time); -1 when the source
    // does not place inputs by time.
    virtual double Time() const { return -1.0; }
    void ProcessInput() override {}
    virtual void Preload() {}
    virtual void PreloadCallback() {}
    virtual bool Preloaded() const { return true; }

    const std::vector<std::string>& GetLog() const override { return log; }
    void ClearLog() override { log.clear(); }

    // Switches the touch input and the gesture processors on or off: the battle turns them off
    // while the countdown runs and when it ends.
    void SetInputActive(bool active);

protected:
    // What one sample did adds to what others did for the same input: an action done once is not
    // taken back by a later sample that did nothing, so none is lost before the tick reads it.
    static void AddOneShot(bool& field, bool value) { field = field || value; }
    static void AddMove(PlayerAction& field, PlayerAction action) {
        if (action != PlayerAction::None) {
            field = action;
        }
    }

    std::vector<std::string> log;
};

}  // namespace Velmor
