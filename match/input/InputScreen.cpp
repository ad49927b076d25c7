/*
 * Builds the battle's input view with two complete sets of recognizer, gesture processors and
 * manager: one for the touch plug-in, one for the engine's own input. Both sets refer to the same
 * four gesture thresholds, which the screen holds. Build comes first, then Select turns one set on
 * and the other off, and Connect hands the chosen manager to the match driver. Even in the chosen
 * set, touches and processors stay off until SetInputActive is called.
 */
#include "match/input/InputScreen.h"

#include "engine/Host.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneObject.h"
#include "match/driver/ClientGame.h"
#include "match/input/AndroidInputManager.h"
#include "match/input/AndroidInputPlugin.h"
#include "match/input/AndroidTouchInput.h"
#include "match/input/EditorInputManager.h"
#include "match/input/EditorTouchInput.h"
#include "match/input/InputView.h"
#include "match/input/VarsSync.h"
#include "match/input/processors/CenterShieldInputProcessor.h"
#include "match/input/processors/DPadMovementInputProcessor.h"
#include "match/input/processors/SkipTutorialInputProcessor.h"
#include "match/input/processors/SwipeInputProcessor.h"
#include "match/input/processors/TapAttackInputProcessor.h"
#include "match/input/processors/UMovementInputProcessor.h"

namespace Velmor {

namespace {

constexpr float Cm = TouchInput::GestureUnitsPerCm;

void Place(InputControl& control, float left, float bottom, float size) {
    control.SetWorldRect({left, bottom}, {left + size, bottom + size});
}

// The rectangles are laid out for an area 1280 wide and 720 high: the marker is a strip 2 units
// high around y 360.
void LayOut(InputScreen::Controls& c) {
    // The line between light and heavy taps: the screen's middle.
    c.Marker.SetWorldRect({0.0f, 359.0f}, {1280.0f, 361.0f});
    Place(c.LeftButton, 1000.0f, 60.0f, 100.0f);
    Place(c.RightButton, 1130.0f, 60.0f, 100.0f);
    // The row covers both buttons and the gap between them: the left one spans x 1000 to 1100, the
    // right one 1130 to 1230.
    c.AttackButtons.SetWorldRect({1000.0f, 60.0f}, {1230.0f, 160.0f});
    c.AttackButtons.Children = {&c.LeftButton, &c.RightButton};
    Place(c.RangedButton, 1000.0f, 190.0f, 100.0f);
    Place(c.ShieldButton, 1130.0f, 190.0f, 100.0f);
    Place(c.SkipButton, 1160.0f, 620.0f, 80.0f);
    Place(c.GesturesStick, 0.0f, 0.0f, 200.0f);
    c.GesturesStick.Children = {&c.GesturesKnob};
    Place(c.ButtonsStick, 60.0f, 60.0f, 200.0f);
    c.ButtonsStick.Children = {&c.ButtonsKnob};
    // The dash buttons are centred on the stick's axes: the stick spans 60 to 260 both ways, so
    // its centre is 160, and a button from 130 to 190 is centred there too. The forward and right
    // buttons start at 280, 20 units off the stick; the other two end at 60, right at its edge.
    Place(c.DashForward, 130.0f, 280.0f, 60.0f);
    Place(c.DashBackward, 130.0f, 0.0f, 60.0f);
    Place(c.DashLeft, 0.0f, 130.0f, 60.0f);
    Place(c.DashRight, 280.0f, 130.0f, 60.0f);
    c.Buttons.Children = {&c.LeftButton,  &c.RightButton,  &c.RangedButton, &c.ShieldButton, &c.SkipButton,
                          &c.DashForward, &c.DashBackward, &c.DashLeft,     &c.DashRight};
}

template <class Processor>
Processor& AddProcessor(Engine::SceneObject& processors, const InputScreen::Services& services) {
    Processor& processor = processors.AddComponent<Processor>();
    processor.GestureSetting = services.GestureSetting;
    return processor;
}

// Keeps the variable's address rather than its value, so both recognizers refer to the same
// variable. The variable has to outlive each reference made here.
FloatReference Bound(FloatVariable& variable) {
    FloatReference reference;
    reference.UseConstant = false;
    reference.Variable = &variable;
    return reference;
}

}  // namespace

template <class Manager, class Source>
Manager& InputScreen::AddManager(Engine::SceneObject& view, const std::string& name, Controls& c,
                                 const Services& services) {
    Engine::SceneObject& root = view.CreateChild(name);
    // The root is off before anything is added to it, so a recognizer is not activated half wired;
    // the desktop's would subscribe to the action map at that moment.
    root.SetActive(false);
    Engine::SceneObject& touchObject = root.CreateChild("Touch Input");
    Source& source = touchObject.AddComponent<Source>();
    source.MaxTapDistance = Bound(MaxTapDistance);
    source.MinSwipeDistance = Bound(MinSwipeDistance);
    source.MaxTapTime = Bound(MaxTapTime);
    source.MaxSwipeTime = Bound(MaxSwipeTime);
    source.Camera = services.Camera;
    Engine::SceneObject& processors = root.CreateChild("Processors");

    LayOut(c);
    UMovementInputProcessor& ranged = AddProcessor<UMovementInputProcessor>(processors, services);
    ranged.Button = &c.RangedButton;
    DPadMovementInputProcessor& pad = AddProcessor<DPadMovementInputProcessor>(processors, services);
    // These two distances are given in centimetres and turned into gesture units, while the
    // stick's radius below is not scaled.
    pad.Radius.ConstantValue = 1.2f * Cm;
    pad.ZeroDistance.ConstantValue = 0.3f * Cm;
    pad.StickRadius.ConstantValue = 60.0f;
    pad.GesturesStick = {&c.GesturesStick, &c.GesturesKnob};
    pad.ButtonsStick = {&c.ButtonsStick, &c.ButtonsKnob};
    pad.Buttons = &c.Buttons;
    pad.ControlImages = {&c.ShieldButton, &c.SkipButton};
    pad.DashForward = &c.DashForward;
    pad.DashBackward = &c.DashBackward;
    pad.DashLeft = &c.DashLeft;
    pad.DashRight = &c.DashRight;
    AddProcessor<SwipeInputProcessor>(processors, services);
    TapAttackInputProcessor& tap = AddProcessor<TapAttackInputProcessor>(processors, services);
    tap.Marker = &c.Marker;
    tap.Buttons = &c.AttackButtons;
    tap.LeftButton = &c.LeftButton;
    tap.RightButton = &c.RightButton;
    CenterShieldInputProcessor& shield = AddProcessor<CenterShieldInputProcessor>(processors, services);
    shield.MaxDistance.ConstantValue = 0.3f * Cm;
    shield.ShieldButton = &c.ShieldButton;
    SkipTutorialInputProcessor& skip = AddProcessor<SkipTutorialInputProcessor>(processors, services);
    skip.SkipButton = &c.SkipButton;
    skip.Tutorial = services.Tutorial;

    Manager& manager = root.AddComponent<Manager>();
    // The manager gets the recognizer and processors of its own set, so its SetInputActive cannot
    // touch the other set.
    manager.TouchInput = &source;
    manager.Processors = &processors;
    // Nothing reacts to touches until the battle switches the input on.
    touchObject.SetActive(false);
    processors.SetActive(false);
    return manager;
}

InputScreen& InputScreen::Build(Engine::SceneObject& parent, const Services& services) {
    Engine::SceneObject& view = parent.CreateChild("Input View");
    view.AddComponent<InputView>();
    InputScreen& screen = view.AddComponent<InputScreen>();
    // A movement of 0.6 cm lies between the two limits: too far for a tap and too short for a
    // swipe.
    screen.MaxTapDistance.ValueInCm = 0.3f;
    screen.MinSwipeDistance.ValueInCm = 1.0f;
    screen.MaxTapTime.DefaultValue = 0.2f;
    screen.MaxSwipeTime.DefaultValue = 1.0f;
    // The thresholds are activated by hand, after their defaults are set and before the
    // recognizers are bound to them.
    for (FloatVariable* variable : std::initializer_list<FloatVariable*>{
             &screen.MaxTapDistance, &screen.MinSwipeDistance, &screen.MaxTapTime, &screen.MaxSwipeTime}) {
        variable->OnActivated();
    }
    screen.android = &screen.AddManager<AndroidInputManager, AndroidTouchInput>(
        view, "Touch Plug-in Input", *screen.androidControls, services);
    screen.editor = &screen.AddManager<EditorInputManager, EditorTouchInput>(
        view, "Editor Input", *screen.editorControls, services);

    // The sync gets the very variables the recognizers are bound to, so a value written there
    // concerns both sets.
    VarsSync& sync = view.AddComponent<VarsSync>();
    sync.Server = services.Vars;
    sync.MaxTapDistance = &screen.MaxTapDistance;
    sync.MinSwipeDistance = &screen.MinSwipeDistance;
    sync.MaxTapTime = &screen.MaxTapTime;
    sync.MaxSwipeTime = &screen.MaxSwipeTime;
    return screen;
}

// A phone without the stored setting, or with 0 in it, uses the plug-in. Any other value, or not
// being on a phone, leads to the engine's own input.
bool InputScreen::UsesTouchPlugin(const Engine::PlayerPrefs& prefs, bool onPhone) {
    return onPhone && prefs.GetInt("InputSystem", 0) == 0;
}

InputScreen::~InputScreen() = default;

InputManager& InputScreen::Select(bool touchPlugin) {
    // The bridge is looked up only once; later calls keep the one found. The shared bridge is
    // preferred, and one made for this window is owned by the screen, while the recognizer holds
    // just a plain pointer to it.
    if (touchPlugin && android->Plugin == nullptr) {
        android->Plugin = AndroidInputPlugin::Instance();
        if (android->Plugin == nullptr) {
            windowPlugin = AndroidInputPlugin::ForEngine(GetHost().GetInput(), GetHost().GetTime());
            android->Plugin = windowPlugin.get();
        }
    }
    InputManager& chosen = touchPlugin ? static_cast<InputManager&>(*android) : *editor;
    InputManager& other = touchPlugin ? static_cast<InputManager&>(*editor) : *android;
    // The other set goes off first, so the two are not on at the same time.
    other.Object().SetActive(false);
    chosen.Object().SetActive(true);
    // Resetting makes the desktop's manager count as uninitialized, so the next Connect
    // initializes it anew with the control name and running time it is given.
    chosen.Reset();
    return chosen;
}

void InputScreen::Connect(InputManager& manager, Gameplay::ClientGame& driver,
                          const std::string& controlName) {
    // Without a game time there is no running time to start from, so the driver keeps the input
    // source it had.
    if (!driver.gameTime) {
        return;
    }
    // Connecting a manager again without a Select in between leaves its initialization as it is.
    if (!manager.Initialized()) {
        manager.Initialize(controlName, driver.gameTime->RunningTime());
    }
    driver.IInputManager = &manager;
    if (auto* android = dynamic_cast<AndroidInputManager*>(&manager)) {
        // The manager keeps the address of the driver's own clock, so that clock has to stay in
        // place for as long as the manager uses it.
        android->ClientGameTime = &*driver.gameTime;
    }
}

}  // namespace Velmor
