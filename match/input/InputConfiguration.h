#pragma once

#include "engine/Component.h"

namespace Velmor::Engine {
class ActionMap;
class SceneManager;
}  // namespace Velmor::Engine

namespace Velmor {

// The key bindings of the battle's actions, as the scene of that name loads them into the
// engine's action map: movement on WASD, the attacks on J, K and L, the guard on Space, dashes on
// the arrow keys (or Shift with a direction), and the developer's win and lose on F1 and F2.
class InputConfiguration : public Engine::Component {
public:
    static constexpr const char* SceneName = "InputConfiguration";
    // The control name the battle hands its input manager.
    static constexpr const char* PlayerName = "Player";

    static void Register(Engine::SceneManager& scenes);
    static void Bind(Engine::ActionMap& map);

protected:
    void OnCreated() override;
};

}  // namespace Velmor
