/*
 * Merges two stores into one input per tick: touchInput, which the setters fill, and
 * mappedPresses, which LatchMappedPresses fills at each update of the action map. GetInput joins
 * them and then gives up the presses, so a press made between two ticks waits for the next tick
 * and is returned once. Initialize has to subscribe and Preload has to finish first; until then
 * GetInput returns early without marking the input present.
 */
#include "match/input/EditorInputManager.h"

#include "core/Log.h"
#include "engine/Host.h"
#include "engine/SceneManager.h"
#include "match/input/InputConfiguration.h"
#include "match/input/TouchInput.h"

namespace Velmor {

Engine::ActionMap& EditorInputManager::Map() const {
    return GetHost().Actions();
}

void EditorInputManager::Initialize(const std::string& name, double /*runningTime*/) {
    // A second Initialize would otherwise overwrite the ids of the first subscriptions, and those
    // could no longer be removed.
    Unsubscribe();
    initialized = true;
    controlName = name;
    if (TouchInput != nullptr) {
        beforeUpdateId = TouchInput->BeforeInputUpdate.Add([this] { ClearTouchInput(); });
        // The pointer alone cannot show that the recognizer was destroyed; the token can, and
        // Unsubscribe checks it before using the pointer.
        touchLife = TouchInput->LifeToken();
    }
    mapUpdateId = Map().InputUpdate.Add([this] { LatchMappedPresses(); });
}

void EditorInputManager::Reset() {
    initialized = false;
    controlName.clear();
    Unsubscribe();
}

void EditorInputManager::OnTeardown() {
    Unsubscribe();
}

// An id of 0 means not subscribed. Both ids go back to 0 at the end, so Reset and OnTeardown may
// each call this, in either order.
void EditorInputManager::Unsubscribe() {
    if (beforeUpdateId != 0 && TouchInput != nullptr && !touchLife.expired()) {
        TouchInput->BeforeInputUpdate.Remove(beforeUpdateId);
    }
    if (mapUpdateId != 0 && HasObject()) {
        Map().InputUpdate.Remove(mapUpdateId);
    }
    beforeUpdateId = mapUpdateId = 0;
}

const Engine::ActionMap::Player* EditorInputManager::MappedPlayer() const {
    if (!initialized || !ready || !Map().IsReady()) {
        return nullptr;
    }
    return Map().GetPlayer(controlName);
}

// The dash keys are checked before the stick dash, and the first one pressed wins. With the stick
// dash the vertical axis goes first: a stick at (0.9, -0.6) gives DashBackward, not DashRight.
// Values from -0.5 to 0.5 give no direction, so the button alone does not dash.
PlayerAction EditorInputManager::MappedDash(const Engine::ActionMap::Player& player) {
    if (player.GetButtonDown(DashForwardAction)) {
        return PlayerAction::DashForward;
    }
    if (player.GetButtonDown(DashBackwardAction)) {
        return PlayerAction::DashBackward;
    }
    if (player.GetButtonDown(DashLeftAction)) {
        return PlayerAction::DashLeft;
    }
    if (player.GetButtonDown(DashRightAction)) {
        return PlayerAction::DashRight;
    }
    if (player.GetButtonDown(StickDashAction)) {
        const Engine::Vector2f stick = player.GetAxis2D(HorizontalAction, VerticalAction);
        if (stick.y < -0.5f) {
            return PlayerAction::DashBackward;
        }
        if (stick.y > 0.5f) {
            return PlayerAction::DashForward;
        }
        if (stick.x < -0.5f) {
            return PlayerAction::DashLeft;
        }
        if (stick.x > 0.5f) {
            return PlayerAction::DashRight;
        }
    }
    return PlayerAction::None;
}

// Button-down states belong to one update, while ticks may come less often. An attack pressed in
// one update therefore stays set through later updates until GetInput reads it; of several dashes
// the latest one stays. The guard is not latched, as GetInput reads its button directly.
void EditorInputManager::LatchMappedPresses() {
    const Engine::ActionMap::Player* player = MappedPlayer();
    if (player == nullptr) {
        return;
    }
    AddOneShot(mappedPresses.AttackLeft, player->GetButtonDown(AttackLeftAction));
    AddOneShot(mappedPresses.AttackRight, player->GetButtonDown(AttackRightAction));
    AddOneShot(mappedPresses.AttackRanged, player->GetButtonDown(AttackRangedAction));
    AddOneShot(mappedPresses.Win, player->GetButtonDown(WinAction));
    AddOneShot(mappedPresses.Lose, player->GetButtonDown(LoseAction));
    AddMove(mappedPresses.MoveAction, MappedDash(*player));
}

GameInput EditorInputManager::GetInput(std::int32_t tick) {
    GameInput input;
    input.Tick = tick;
    const Engine::ActionMap::Player* player = MappedPlayer();
    if (player == nullptr) {
        return input;
    }
    input.Present = true;
    input.AttackLeft = touchInput.AttackLeft || mappedPresses.AttackLeft;
    input.AttackRight = touchInput.AttackRight || mappedPresses.AttackRight;
    input.AttackRanged = touchInput.AttackRanged || mappedPresses.AttackRanged;
    input.Hold = touchInput.Hold || player->GetButton(HoldAction);
    // A dash by gesture wins over a dash by key made for the same tick.
    input.MoveAction =
        touchInput.MoveAction != PlayerAction::None ? touchInput.MoveAction : mappedPresses.MoveAction;
    input.Win = mappedPresses.Win;
    input.Lose = mappedPresses.Lose;
    // The two axes are not mixed: a touch axis of (0.2, 0) hides the keys completely, and only an
    // exactly zero one lets them through.
    if (!(touchInput.Axis2D == Vector2{})) {
        input.Axis2D = touchInput.Axis2D;
    } else {
        const Engine::Vector2f stick = player->GetAxis2D(HorizontalAction, VerticalAction);
        input.Axis2D = {stick.x, stick.y};
    }
    touchInput.ClearOneTimeActions();
    // This store holds nothing but presses, so it can be replaced whole. Without that, the next
    // tick would repeat the same attack.
    mappedPresses = GameInput{};
    return input;
}

void EditorInputManager::SetAttackLeft(double /*time*/, bool value) {
    AddOneShot(touchInput.AttackLeft, value);
}

void EditorInputManager::SetAttackRight(double /*time*/, bool value) {
    AddOneShot(touchInput.AttackRight, value);
}

void EditorInputManager::SetAttackRanged(double /*time*/, bool value) {
    AddOneShot(touchInput.AttackRanged, value);
}

void EditorInputManager::SetHold(double /*time*/, bool value) {
    touchInput.Hold = value;
}

void EditorInputManager::SetMoveAction(double /*time*/, PlayerAction action) {
    AddMove(touchInput.MoveAction, action);
}

void EditorInputManager::SetAxis2D(double /*time*/, Vector2 vector) {
    touchInput.Axis2D = vector;
}

void EditorInputManager::ClearTouchInput() {
    touchInput.Hold = false;
    touchInput.Axis2D = {};
}

void EditorInputManager::Preload() {
    // The loading flag covers the time until the coroutine ends, so a second call meanwhile does
    // not load the scene twice.
    if (ready || loading) {
        return;
    }
    loading = true;
    StartTask(LoadConfiguration());
}

Engine::Task EditorInputManager::LoadConfiguration() {
    Engine::SceneManager& scenes = GetHost().Scenes();
    // A scene that is already there needs no wait, and the coroutine goes straight on to the
    // callback.
    if (scenes.GetByName(InputConfiguration::SceneName) == nullptr) {
        const std::shared_ptr<Engine::SceneOperation> operation =
            scenes.LoadAdditive(InputConfiguration::SceneName);
        // The condition holds a plain pointer: the frame's own copy keeps the operation alive.
        const Engine::SceneOperation* loading = operation.get();
        co_await Engine::WaitUntil([loading] { return loading->IsDone(); });
        if (operation->Failed()) {
            // Touches still work; the keys wait for a configuration.
            Log::Error(std::string("Input: the scene \"") + InputConfiguration::SceneName +
                       "\" with the key bindings did not load");
        }
    }
    loading = false;
    PreloadCallback();
}

void EditorInputManager::PreloadCallback() {
    SetInputActive(true);
    ready = true;
}

}  // namespace Velmor
