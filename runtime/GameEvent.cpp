/*
 * Keeps one list of plain listeners and one per scope, and raises them separately: a plain raise
 * does not reach scoped listeners, nor the other way round. Listeners join in OnActivated and
 * leave in OnDeactivated, which choose the list by Scope, so Event and Scope must stay the same
 * between the two calls.
 */
#include "runtime/GameEvent.h"

#include <algorithm>

#include "runtime/GameEventListener.h"

namespace Velmor {

namespace {

// Keeps a listener that registers twice from being called twice per raise.
void AddOnce(std::vector<GameEventListener*>& list, GameEventListener* listener) {
    if (std::find(list.begin(), list.end(), listener) == list.end()) {
        list.push_back(listener);
    }
}

}  // namespace

GameEvent::~GameEvent() {
    const auto forget = [this](GameEventListener* listener) {
        // A listener that points to another event by now keeps that pointer.
        if (listener->Event == this) {
            listener->Event = nullptr;
        }
    };
    std::for_each(eventListeners.begin(), eventListeners.end(), forget);
    for (auto& scoped : scopedEventListeners) {
        std::for_each(scoped.second.begin(), scoped.second.end(), forget);
    }
}

// Walks a copy, newest first, skipping listeners removed meanwhile: a listener may unregister itself
// or another one while the event is raised.
void GameEvent::Raise() {
    auto snapshot = eventListeners;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        // The pointer is looked up before it is used, as a removed listener may be gone. With A, B
        // and C registered, C runs first; if it unregisters B, only A follows.
        if (std::find(eventListeners.begin(), eventListeners.end(), *it) != eventListeners.end()) {
            (*it)->OnEventRaised();
        }
    }
}

void GameEvent::Raise(Engine::SceneObject* scope) {
    auto found = scopedEventListeners.find(scope);
    if (found == scopedEventListeners.end()) {
        return;
    }
    auto snapshot = found->second;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        // Fetched again on each step, so the check sees the registrations as the previous callback
        // left them.
        auto& live = scopedEventListeners[scope];
        if (std::find(live.begin(), live.end(), *it) != live.end()) {
            (*it)->OnEventRaised();
        }
    }
}

void GameEvent::RegisterListener(GameEventListener* listener) {
    AddOnce(eventListeners, listener);
}

void GameEvent::RegisterListener(Engine::SceneObject* scope, GameEventListener* listener) {
    AddOnce(scopedEventListeners[scope], listener);
}

void GameEvent::UnregisterListener(GameEventListener* listener) {
    std::erase(eventListeners, listener);
}

void GameEvent::UnregisterListener(Engine::SceneObject* scope, GameEventListener* listener) {
    // Uses find, because indexing the map would add an empty list for an unknown scope.
    if (auto found = scopedEventListeners.find(scope); found != scopedEventListeners.end()) {
        std::erase(found->second, listener);
    }
}

void GameEventListener::OnActivated() {
    if (Event == nullptr) {
        return;
    }
    if (Scope != nullptr) {
        Event->RegisterListener(Scope, this);
    } else {
        Event->RegisterListener(this);
    }
}

void GameEventListener::OnDeactivated() {
    if (Event == nullptr) {
        return;
    }
    if (Scope != nullptr) {
        Event->UnregisterListener(Scope, this);
    } else {
        Event->UnregisterListener(this);
    }
}

}  // namespace Velmor
