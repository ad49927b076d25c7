#pragma once

#include <map>
#include <vector>

namespace Velmor {

namespace Engine {
class SceneObject;
}
class GameEventListener;

// A shared event data asset; raising calls the listeners from the most recently registered back.
class GameEvent {
public:
    GameEvent() = default;
    // Listeners that outlive the event forget it, so they never unregister from freed memory.
    ~GameEvent();
    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;

    void Raise();
    void Raise(Engine::SceneObject* scope);
    void RegisterListener(GameEventListener* listener);
    void RegisterListener(Engine::SceneObject* scope, GameEventListener* listener);
    void UnregisterListener(GameEventListener* listener);
    void UnregisterListener(Engine::SceneObject* scope, GameEventListener* listener);

private:
    std::vector<GameEventListener*> eventListeners;
    std::map<Engine::SceneObject*, std::vector<GameEventListener*>> scopedEventListeners;
};

}  // namespace Velmor
