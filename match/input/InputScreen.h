#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "match/input/InputControl.h"
#include "match/input/InputServices.h"
#include "match/input/MeasureVariable.h"
#include "runtime/FloatVariable.h"

namespace Velmor::Engine {
class PlayerPrefs;
class SceneObject;
}  // namespace Velmor::Engine

namespace Velmor::Gameplay {
class ClientGame;
}

namespace Velmor {

class AndroidInputManager;
class AndroidInputPlugin;
class EditorInputManager;
class InputManager;
class InputView;

// The battle's input screen as the game ships it: both input managers, each with its touch source
// and its gesture processors, the on-screen controls, the recognizer's thresholds and the sync of
// those with the back end. It owns the controls and the thresholds; the lobby's widgets may stand
// in for the controls.
//
//   Input View
//     Touch Plug-in Input: AndroidInputManager, with children Touch Input (AndroidTouchInput) and
//                          Processors
//     Editor Input:        EditorInputManager, with children Touch Input (EditorTouchInput) and
//                          Processors
//
// Each Processors object holds, in the order they see a sample: the half-circle (it reads the
// stick's knob before the stick moves it), the thumb stick, the swipe, the tap attack, the guard
// and the tutorial's skip button.
class InputScreen : public Engine::Component {
public:
    // What the app gives the screen; every one may be missing (gestures off, no tutorial, no sync).
    struct Services {
        const IGestureSetting* GestureSetting = nullptr;
        ITutorialSteps* Tutorial = nullptr;
        IGameVarsSource* Vars = nullptr;
        const InterfaceCamera* Camera = nullptr;
    };

    // The controls of one screen; their rectangles are laid out for a 1280 by 720 interface.
    struct Controls {
        InputControl Marker;
        InputControl AttackButtons;
        InputControl LeftButton;
        InputControl RightButton;
        InputControl RangedButton;
        InputControl ShieldButton;
        InputControl SkipButton;
        InputControl GesturesStick;
        InputControl GesturesKnob;
        InputControl ButtonsStick;
        InputControl ButtonsKnob;
        InputControl DashForward;
        InputControl DashBackward;
        InputControl DashLeft;
        InputControl DashRight;
        // Every control a touch on which does not move the stick.
        InputControl Buttons;
    };

    // Builds the screen under `parent`; both managers start inactive.
    static InputScreen& Build(Engine::SceneObject& parent, const Services& services);

    // Which manager a battle uses: the touch plug-in's on the phone unless the player preference
    // "InputSystem" says otherwise.
    static bool UsesTouchPlugin(const Engine::PlayerPrefs& prefs, bool onPhone);
    // Activates the chosen manager, deactivates the other and resets it. The touch plug-in's
    // manager reads the plug-in installed, else the game window's input through one of its own.
    InputManager& Select(bool touchPlugin);
    // Once the match has started, every frame: initialises the manager when it is not, and makes it
    // the driver's input source.
    static void Connect(InputManager& manager, Gameplay::ClientGame& driver, const std::string& controlName);

    AndroidInputManager& TouchPluginManager() const { return *android; }
    EditorInputManager& EditorManager() const { return *editor; }
    Controls& TouchPluginControls() { return *androidControls; }
    Controls& EditorControls() { return *editorControls; }
    ~InputScreen() override;

    MeasureVariable MaxTapDistance;
    MeasureVariable MinSwipeDistance;
    FloatVariable MaxTapTime;
    FloatVariable MaxSwipeTime;

private:
    template <class Manager, class Source>
    Manager& AddManager(Engine::SceneObject& view, const std::string& name, Controls& controls,
                        const Services& services);

    std::unique_ptr<Controls> androidControls = std::make_unique<Controls>();
    std::unique_ptr<Controls> editorControls = std::make_unique<Controls>();
    std::unique_ptr<AndroidInputPlugin> windowPlugin;
    AndroidInputManager* android = nullptr;
    EditorInputManager* editor = nullptr;
};

}  // namespace Velmor
