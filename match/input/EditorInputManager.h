#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/gameplay/GameInput.h"
#include "engine/Task.h"
#include "engine/input/ActionMap.h"
#include "match/input/InputManager.h"

namespace Velmor {

// The desktop's input source: what the gesture processors set since the driver last read it,
// joined with the keys and buttons of the engine's action map. It cannot tell which tick a
// gesture belongs to, so every input goes to the next tick read.
class EditorInputManager : public InputManager {
public:
    // The actions of the map's configuration.
    enum Action : int {
        DashLeftAction = 0,
        DashRightAction = 1,
        DashBackwardAction = 2,
        DashForwardAction = 7,
        HorizontalAction = 19,
        VerticalAction = 20,
        HoldAction = 21,
        StickDashAction = 22,
        AttackLeftAction = 23,
        AttackRightAction = 24,
        AttackRangedAction = 25,
        WinAction = 26,
        LoseAction = 27,
    };

    bool Reliable() const override { return false; }
    bool Initialized() const override { return initialized; }
    void Initialize(const std::string& controlName, double runningTime) override;
    void Reset() override;
    GameInput GetInput(std::int32_t tick) override;

    void SetAttackLeft(double time, bool value) override;
    void SetAttackRight(double time, bool value) override;
    void SetAttackRanged(double time, bool value) override;
    void SetHold(double time, bool value) override;
    void SetMoveAction(double time, PlayerAction action) override;
    void SetAxis2D(double time, Vector2 vector) override;
    // Before every touch update: what is held is set again by the update; what was done once and
    // not read yet stays for the next tick.
    void ClearTouchInput();

    // Loads the action map's configuration scene, once.
    void Preload() override;
    void PreloadCallback() override;
    bool Preloaded() const override { return ready; }

protected:
    void OnTeardown() override;

private:
    Engine::ActionMap& Map() const;
    // The action map's player of the control name, once everything is ready; none before.
    const Engine::ActionMap::Player* MappedPlayer() const;
    // What the map's actions did this frame, kept until a tick reads it.
    void LatchMappedPresses();
    static PlayerAction MappedDash(const Engine::ActionMap::Player& player);
    void Unsubscribe();
    Engine::Task LoadConfiguration();

    GameInput touchInput;
    GameInput mappedPresses;
    std::string controlName;
    bool initialized = false;
    bool ready = false;
    bool loading = false;
    int beforeUpdateId = 0;
    // The recognizer may be torn down first when the whole screen goes.
    std::weak_ptr<void> touchLife;
    int mapUpdateId = 0;
};

}  // namespace Velmor
