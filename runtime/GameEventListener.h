/*
 * Ties a component to an event: while activated it is registered, under Scope if that is set, and
 * each raise invokes Response.
 */
#pragma once

#include "engine/Component.h"
#include "runtime/CallbackList.h"

namespace Velmor {

class GameEvent;

class GameEventListener : public Engine::Component {
public:
    GameEvent* Event = nullptr;
    Engine::SceneObject* Scope = nullptr;
    CallbackList Response;

    void OnEventRaised() { Response.Invoke(); }

protected:
    void OnActivated() override;
    void OnDeactivated() override;
};

}  // namespace Velmor
