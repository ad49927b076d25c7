/*
 * Fills the action map by way of a scene. Register gives the scene manager a builder for a scene
 * whose one object carries this component, and the component binds the keys when it is created.
 * Loading the scene by its name, as EditorInputManager does, is thus enough to make the map ready.
 */
#include "match/input/InputConfiguration.h"

#include "engine/Host.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SceneObject.h"
#include "engine/input/ActionMap.h"
#include "match/input/EditorInputManager.h"

namespace Velmor {

void InputConfiguration::Register(Engine::SceneManager& scenes) {
    scenes.Register(SceneName, [](Engine::Scene& scene) {
        scene.CreateObject("Input Configuration").AddComponent<InputConfiguration>();
    });
}

void InputConfiguration::Bind(Engine::ActionMap& map) {
    using Engine::Key;
    using Manager = EditorInputManager;
    Engine::ActionMap::Player& player = map.AddPlayer(PlayerName);
    player.BindAxis(Manager::HorizontalAction, Key::D, Key::A);
    player.BindAxis(Manager::VerticalAction, Key::W, Key::S);
    player.BindButton(Manager::HoldAction, Key::Space);
    // This key dashes only together with a direction, because MappedDash reads the two axes to
    // choose one.
    player.BindButton(Manager::StickDashAction, Key::LeftShift);
    player.BindButton(Manager::AttackLeftAction, Key::J);
    player.BindButton(Manager::AttackRightAction, Key::K);
    player.BindButton(Manager::AttackRangedAction, Key::L);
    player.BindButton(Manager::DashForwardAction, Key::Up);
    player.BindButton(Manager::DashBackwardAction, Key::Down);
    player.BindButton(Manager::DashLeftAction, Key::Left);
    player.BindButton(Manager::DashRightAction, Key::Right);
    player.BindButton(Manager::WinAction, Key::F1);
    player.BindButton(Manager::LoseAction, Key::F2);
    // Comes last, since EditorInputManager looks up its player as soon as the map says it is
    // ready.
    map.SetReady(true);
}

void InputConfiguration::OnCreated() {
    Bind(GetHost().Actions());
}

}  // namespace Velmor
